#!/bin/sh
# What the make commands print and build: a plain `make` builds
# build/vorlan after its check step; a build shows the compiler's warnings
# and errors with the build's own status, but neither make's "Entering
# directory" nor the build tool's progress lines. The build is a small
# project of its own, made by the root Makefile's build script under a make
# recipe, as the commands run it.
#   tests/setup/build_output_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
Fail() {
  echo "FAIL: $1"
  printf '%s\n' "$2" | sed 's/^/  | /'
  echo x >>"$scratch/failed"
}

# The default goal, as make would run it.
plan=$(cd "$source" && make -n BUILD="$scratch/default" 2>&1)
checks=$(printf '%s\n' "$plan" | grep -n 'needs.sh run$' | cut -d: -f1)
builds=$(printf '%s\n' "$plan" | grep -n 'build.sh .*--target vorlan$' | cut -d: -f1)
if [ -z "$checks" ] || [ -z "$builds" ] || [ "$checks" -gt "$builds" ]; then
  Fail "a plain make does not check its packages and then build vorlan:" "$plan"
fi

# A project of three targets, one with a warning and one that does not
# compile unless FIXED is defined.
project=$scratch/project
mkdir "$project"
cat >"$project/CMakeLists.txt" <<'PROJECT'
cmake_minimum_required(VERSION 3.20)
project(Chatter CXX)
add_compile_options(-Wall)
add_library(first STATIC first.cpp)
add_library(second STATIC second.cpp)
add_executable(last last.cpp)
target_link_libraries(last PRIVATE first second)
PROJECT
echo 'int First() { int unusedOne = 1; return 0; }' >"$project/first.cpp"
echo 'int Second() { return SECOND; }' >"$project/second.cpp"
echo 'int First(); int Second(); int main() { return First() + Second(); }' >"$project/last.cpp"
printf 'all:\n\t@sh %s/setup/build.sh %s -j 2\n' "$source" "$scratch/build" >"$scratch/Makefile"

Build() {
  cmake -S "$project" -B "$scratch/build" "$@" >/dev/null 2>&1 || return 99
  (cd "$scratch" && make 2>&1)
}

output=$(Build -DCMAKE_CXX_FLAGS=-DSECOND=2)
status=$?
[ "$status" -eq 0 ] || Fail "the build failed ($status)" "$output"
printf '%s\n' "$output" | grep -q "unusedOne" || Fail "the compiler's warning is not shown" "$output"
if printf '%s\n' "$output" | grep -Eq '^\[ *[0-9]+%\]|(Entering|Leaving) directory'; then
  Fail "the build tool's or make's own lines are shown" "$output"
fi

output=$(Build -DCMAKE_CXX_FLAGS=)
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 99 ] || Fail "a build that fails does not say so ($status)" "$output"
printf '%s\n' "$output" | grep -q "SECOND" || Fail "the compiler's error is not shown" "$output"

if [ -f "$scratch/failed" ]; then exit 1; fi
echo "make builds vorlan, and a build shows the compiler's words and not make's"
