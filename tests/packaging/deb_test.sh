#!/bin/sh
# The Debian package installed in a clean root: a minimal Debian made by
# debootstrap (made once and kept in BASE, each run on a fresh copy),
# where dpkg -i installs it, the installed launcher, manual page and DOS
# files answer as they should, and dpkg removes and purges it leaving /usr
# and /etc as they were. Ends with 77 (skipped), after one line saying why,
# where it cannot run: not root, no debootstrap, or no root to be had.
#   tests/packaging/deb_test.sh DEB_DIR BASE DOS_BUILD_DIR
set -u
debs=$1
base=$2
dos=$3

skip() {
  echo "skipped: $*"
  exit 77
}

[ "$(id -u)" = 0 ] || skip "chroot and dpkg -i need root"
command -v debootstrap >/dev/null 2>&1 || skip "no debootstrap (Debian package debootstrap)"
deb=$(ls "$debs"/vorlan_*_*.deb 2>/dev/null | grep -v dbgsym | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no package in $debs: run make deb"; exit 1; }

if [ ! -x "$base/usr/bin/man" ]; then
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$suite" ] || skip "no Debian release named in /etc/os-release for debootstrap"
  rm -rf "$base.new"
  debootstrap --variant=minbase --include=man-db "$suite" "$base.new" >"$base.log" 2>&1 ||
    skip "debootstrap could not make a $suite root (offline?); see $base.log"
  mv "$base.new" "$base"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/vorlan-root-XXXXXX")
trap 'rm -rf "$root"' EXIT
cp -a "$base/." "$root/"
cp "$deb" "$root/tmp/vorlan.deb"

# Runs a command in the root with a plain environment.
inside() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

tree() {
  (cd "$root" && find usr etc \( -type f -o -type l \) | sort)
}

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

before=$(tree)
inside dpkg -i /tmp/vorlan.deb >"$root/tmp/install.log" 2>&1 || { cat "$root/tmp/install.log"; fail "dpkg -i"; }

# command in the root | what it must print (its first line, or all of it)
while IFS='|' read -r command expected; do
  [ -n "$command" ] || continue
  # shellcheck disable=SC2086
  shown=$(inside $command 2>&1 | head -n 1)
  [ "$shown" = "$expected" ] || fail "$command printed \"$shown\", not \"$expected\""
done <<'CHECKS'
vorlan --version|Vorlan V1.0
vorlan --help|Usage: vorlan [WAD [ADDON1 [ADDON2 [ADDON3]]]]
man -w vorlan|/usr/share/man/man1/vorlan.1.gz
dpkg-query -W -f=${Status} vorlan|install ok installed
CHECKS

# The licence as Debian states it: the machine-readable format, MIT under
# its name there, Expat, for the whole source.
copyright=$root/usr/share/doc/vorlan/copyright
for line in "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
            "Files: *" "Copyright: 2026-2027 The Vorlan developers" "License: Expat"; do
  grep -qxF "$line" "$copyright" || fail "no line \"$line\" in /usr/share/doc/vorlan/copyright"
done

for file in VORLAN.COM VORLAN.TXT; do
  cmp -s "$root/usr/share/vorlan/dos/$file" "$dos/$file" ||
    fail "/usr/share/vorlan/dos/$file is not the DOS build's $file"
done

inside dpkg -r vorlan >/dev/null 2>&1 || fail "dpkg -r vorlan"
inside dpkg -P vorlan >/dev/null 2>&1 || fail "dpkg -P vorlan"
after=$(tree)
[ "$before" = "$after" ] || fail "files left or lost in the root: $(printf '%s\n%s\n' "$before" "$after" | sort | uniq -u | tr '\n' ' ')"
inside dpkg-query -W vorlan >/dev/null 2>&1 && fail "dpkg still knows vorlan after the purge"

[ "$failed" = 0 ] || exit 1
echo "installed, answered and removed cleanly in a clean root"
