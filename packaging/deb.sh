#!/bin/sh
# Makes the Debian package with Debian's own tools: the tracked files of the
# work tree are copied into OUTPUT_DIR/src/vorlan-VERSION, where
# dpkg-buildpackage -b builds (it writes its results into the folder above
# the source, so they stay inside OUTPUT_DIR); the results move up into
# OUTPUT_DIR and lintian checks them, failing on an error or a warning.
# A package that passed and is newer than every tracked file is kept.
#   packaging/deb.sh OUTPUT_DIR
set -eu
output=$1
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/packaging/sources.sh"
version=$(sed -n 's/^project(Vorlan VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

mkdir -p "$output"
output=$(cd "$output" && pwd)
# Lintian passed on a package made after every tracked file's last change:
# nothing to make again.
passed=$output/lintian-passed
newest=$(SourceFiles | (cd "$root" && xargs -0 stat -c %Y 2>/dev/null) | sort -n | tail -n 1)
if [ -f "$passed" ] && [ "$newest" -lt "$(stat -c %Y "$passed")" ]; then
  ls "$output"/*.deb
  exit 0
fi
rm -rf "$passed" "$output/src" "$output"/*.deb "$output"/*.changes "$output"/*.buildinfo
source=$output/src/vorlan-$version
mkdir -p "$source"
SourceFiles | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$source"

# As many jobs as the other builds take (JOBS), unless the caller chose.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=${JOBS:-$(nproc)}}"
(cd "$source" && dpkg-buildpackage -b -us -uc >"$output/build.log" 2>&1) || {
  tail -n 40 "$output/build.log" >&2
  echo "deb: dpkg-buildpackage failed; the whole log is $output/build.log" >&2
  exit 1
}
mv "$output"/src/*.deb "$output"/src/*.changes "$output"/src/*.buildinfo "$output/"
rm -rf "$output/src"

changes=$(ls "$output"/vorlan_"$version"_*.changes)
status=0
report=$(lintian --fail-on error,warning --info "$changes" 2>&1) || status=$?
printf '%s\n' "$report" | grep -v -e '^$' -e 'running with root privileges' || true
if [ "$status" -ne 0 ]; then
  echo "deb: lintian reports an error or a warning (above)" >&2
  exit 1
fi
touch "$passed"
ls "$output"/*.deb
