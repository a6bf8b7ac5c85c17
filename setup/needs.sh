#!/bin/sh
# Checks that the packages of the named groups (setup/packages.txt) are
# there and installs what is missing. On Debian and its derivatives that is
# apt-get: as root directly, else through sudo (which asks for the
# password); where neither can run, one line with the command to type. On
# any other system, one line naming what is missing. With everything there
# it calls no package tool at all, so it works offline.
#   setup/needs.sh GROUP...
set -eu

list="$(dirname "$0")/packages.txt"

# The packages of the groups asked for, each once, in the list's order.
Wanted() {
  awk -v groups=" $* " '
    /^[ \t]*(#|$)/ { next }
    index(groups, " " $1 " ") && !seen[$2]++ { print $2 }' "$list"
}

# Every package that dpkg has installed, and every name such a package
# provides (a packaged npm comes with some builds of nodejs, say). The
# status's second letter tells it installed; the first is only what the
# user wants of it ("hi": held at its version with apt-mark hold).
Installed() {
  dpkg-query -W -f='${db:Status-Abbrev}|${Package}|${Provides}\n' 2>/dev/null |
    awk -F'|' '$1 ~ /^.i/ {
      print $2
      count = split($3, provided, ",")
      for (i = 1; i <= count; ++i) {
        name = provided[i]
        sub(/^[ \t]+/, "", name)
        sub(/[ \t(].*$/, "", name)
        if (name != "") print name
      }
    }'
}

# Whether the probe of a package (its list line's last fields) finds it.
ProbeFinds() {
  kind=$1
  shift
  case $kind in
    command) command -v "$1" >/dev/null 2>&1 ;;
    file)
      for pattern do
        for path in $pattern; do
          [ -e "$path" ] && return 0
        done
      done
      return 1 ;;
    *) return 1 ;;
  esac
}

Probe() {
  awk -v package="$1" '!/^[ \t]*#/ && $2 == package {
    $1 = ""; $2 = ""; sub(/^[ \t]+/, ""); print; exit }' "$list"
}

wanted=$(Wanted "$@")

if command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1; then
  installed=$(Installed)
  missing=
  for package in $wanted; do
    printf '%s\n' "$installed" | grep -qx -- "$package" || missing="$missing $package"
  done
  missing=${missing# }
  [ -z "$missing" ] && exit 0
  command="apt-get update && apt-get install -y $missing"
  if [ "$(id -u)" = 0 ]; then
    echo "vorlan: installing the Debian packages $missing"
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    apt-get update -q && apt-get install -y -q $missing && exit 0
  elif command -v sudo >/dev/null 2>&1; then
    echo "vorlan: installing the Debian packages $missing through sudo"
    # shellcheck disable=SC2086
    sudo apt-get update -q && sudo apt-get install -y -q $missing && exit 0
  fi
  echo "vorlan: missing the Debian packages $missing; as root, type: $command" >&2
  exit 1
fi

missing=
for package in $wanted; do
  # shellcheck disable=SC2046
  ProbeFinds $(Probe "$package") || missing="$missing, $package"
done
missing=${missing#, }
[ -z "$missing" ] && exit 0
echo "vorlan: missing (by their Debian names): $missing; install them with this system's package manager" >&2
exit 1
