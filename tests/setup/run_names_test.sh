#!/bin/sh
# make run's names, rewritten to be found from its scratch folder: a name
# that is a symbolic link keeps its own last part (the batch line names
# what the user named, not the link's target). The name is made too long
# for its field once rewritten, so the launcher refuses it before the
# forms and prints it, with no terminal needed. make run builds the
# launcher in a scratch build folder of its own: its configure step would
# switch the build type of the build under test and relink it meanwhile.
#   tests/setup/run_names_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
build=$scratch/build
trap 'rm -rf "$scratch"' EXIT
link=THE-LINK-NAME-THAT-THE-USER-GAVE-ON-THE-COMMAND-LINE.WAD
mkdir -p "$scratch/wads/in-a-folder-that-makes-the-path-long"
: >"$scratch/wads/in-a-folder-that-makes-the-path-long/target.wad"
ln -s wads/in-a-folder-that-makes-the-path-long/target.wad "$scratch/$link"
output=$(cd "$scratch" && PWD=$scratch make --no-print-directory -s -C "$source" run BUILD="$build" ARGS="$link" \
         </dev/null 2>&1)
case $output in
  *"vorlan: name longer than 50 characters: "*"/$link"*) echo "the link's own name reached the launcher" ;;
  *) echo "FAIL: make run did not hand over the link's name:"
     printf '%s\n' "$output" | sed 's/^/  | /'
     exit 1 ;;
esac
