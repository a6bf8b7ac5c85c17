#!/bin/sh
# The DOS package made from a source tree that is no git checkout (the
# sources a package carries, unpacked): it holds the same source files as
# the package of the checkout, the LSM gets a date all the same, and every
# entry carries the sources' date, so the same sources make the same zip.
#   tests/packaging/sources_without_git_test.sh SOURCE_DIR DOS_BUILD_DIR
set -u
source=$1
build=$2
[ -f "$build/VORLAN.COM" ] || { echo "skipped: no $build/VORLAN.COM (make dos)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The checkout's tracked files, copied without .git.
mkdir "$scratch/tree"
(cd "$source" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$scratch/tree"
(cd "$source" && git ls-files) | LC_ALL=C sort >"$scratch/tracked"
# Files of long ago: every entry of the package must carry their date, none
# the day it was made.
find "$scratch/tree" -exec touch -h -d '2001-02-03 04:05:06' {} +

if ! (cd "$scratch" && GIT_CEILING_DIRECTORIES=$scratch tree/packaging/dos_package.sh "$build" "$scratch/out.zip") \
     >"$scratch/log" 2>&1; then
  echo "FAIL: no package from a tree without git:"
  sed 's/^/  | /' "$scratch/log"
  exit 1
fi
status=0
unzip -q -d "$scratch/unpacked" "$scratch/out.zip" || exit 1
unzip -Z1 "$scratch/unpacked/SOURCE/VORLAN/SOURCES.ZIP" | grep -v '/$' | sed 's|^vorlan-[^/]*/||' | LC_ALL=C sort \
  >"$scratch/packed"
if ! cmp -s "$scratch/tracked" "$scratch/packed"; then
  echo "FAIL: the sources packed differ from the tracked files:"
  diff "$scratch/tracked" "$scratch/packed" | sed 's/^/  | /'
  status=1
fi
if ! tr -d '\r' <"$scratch/unpacked/APPINFO/VORLAN.LSM" | grep -Eq '^Entered-date: +20[0-9]{2}-[01][0-9]-[0-3][0-9]$'; then
  echo "FAIL: no Entered-date in the LSM:"
  sed 's/^/  | /' "$scratch/unpacked/APPINFO/VORLAN.LSM"
  status=1
fi
dates=$(TZ=UTC0 zipinfo -T "$scratch/out.zip" | awk '$7 ~ /^[0-9]+\.[0-9]+$/ { print $7 }' | sort -u)
if [ "$dates" != "$(TZ=UTC0 zipinfo -T "$scratch/out.zip" | awk '$NF == "APPINFO/VORLAN.LSM" { print $7 }')" ]; then
  echo "FAIL: the package's entries do not all carry the sources' date:"
  TZ=UTC0 zipinfo -T "$scratch/out.zip" | sed 's/^/  | /'
  status=1
fi
[ "$status" = 0 ] && echo "the package of a tree without git holds the tracked files"
exit "$status"
