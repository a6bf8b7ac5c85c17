#!/bin/sh
# cmake --build ARGS..., showing what its user needs to see: the compiler's
# and the linker's warnings and errors and what the build's own steps print,
# but not the build tool's progress ("[ 42%] Building CXX object ...",
# "Built target ...") or make's "Entering directory" and "Leaving
# directory". Exits with the build's own status.
#   setup/build.sh BUILD_DIR [cmake --build options...]
set -u
status=$(mktemp)
trap 'rm -f "$status"' EXIT
{ cmake --build "$@" 2>&1; echo $? >"$status"; } |
  grep --line-buffered -Ev '^\[ *[0-9]+%\] |^[a-z]*make(\[[0-9]+\])?: (Entering|Leaving) directory'
exit "$(cat "$status")"
