#!/bin/sh
# Makes the DOS package: a zip laid out as DOS package managers install it,
# every name 8.3 and upper case, the texts with CR LF line ends:
#   APPINFO/VORLAN.LSM        the package's description
#   BIN/VORLAN.COM            the program
#   DOC/VORLAN/VORLAN.TXT     the user's page
#   DOC/VORLAN/LICENSE.TXT    the licence
#   SOURCE/VORLAN/SOURCES.ZIP the source tree's tracked files (long names inside)
# The dates are the last commit's (without git, the newest file's), so the
# same commit makes the same zip.
#   packaging/dos_package.sh DOS_BUILD_DIR OUTPUT_ZIP
set -eu
build=$1
output=$2
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/packaging/sources.sh"

for file in VORLAN.COM VORLAN.TXT; do
  [ -f "$build/$file" ] || { echo "dos_package: no $build/$file: run make dos" >&2; exit 1; }
done

version=$(sed -n 's/^project(Vorlan VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
seconds=$(SourceDate)
when=$(date -u -d "@$seconds" +%Y-%m-%d)
stamp=$(date -u -d "@$seconds" +%Y%m%d%H%M.%S)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/VORLAN" "$stage/SOURCE/VORLAN"

# LSM: one field a line, CR LF.
{
  echo "Begin3"
  echo "Title:          Vorlan"
  echo "Version:        $version"
  echo "Entered-date:   $when"
  echo "Description:    Prepares a network game's LOADWAD.BAT (serial or IPX)"
  echo "Keywords:       game, network, IPX, serial, null modem, WAD, launcher"
  echo "Author:         Merrowick"
  echo "Maintained-by:  Merrowick"
  echo "Platforms:      DOS"
  echo "Copying-policy: MIT"
  echo "End"
} | sed 's/$/\r/' >"$stage/APPINFO/VORLAN.LSM"

cp "$build/VORLAN.COM" "$stage/BIN/VORLAN.COM"
cp "$build/VORLAN.TXT" "$stage/DOC/VORLAN/VORLAN.TXT"
sed 's/$/\r/' "$root/LICENSE" >"$stage/DOC/VORLAN/LICENSE.TXT"
# The tracked files as they stand in the work tree, the ones VORLAN.COM was
# built from.
mkdir "$stage/vorlan-$version"
SourceFiles | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$stage/vorlan-$version"
find "$stage" -exec touch -h -t "$stamp" {} +
(cd "$stage" && zip -q -X -r SOURCE/VORLAN/SOURCES.ZIP "vorlan-$version")
rm -rf "${stage:?}/vorlan-$version"
# Making the inner zip changed its folder too.
touch -h -t "$stamp" "$stage/SOURCE/VORLAN/SOURCES.ZIP" "$stage/SOURCE/VORLAN"
mkdir -p "$(dirname "$output")"
rm -f "$output"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")
(cd "$stage" && zip -q -X -r "$output" APPINFO BIN DOC SOURCE)
echo "dos_package: $output"
