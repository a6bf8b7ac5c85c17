#!/usr/bin/env bash
# Whole launcher runs under valgrind memcheck: the test programs that run
# the launcher on the memory console (every way through a run, and every
# failed allocation), and the shipped binary driven in tmux (80 x 25) along
# each way through a run. Prints a Markdown table (the one in TESTING.md)
# and exits non-zero unless every run has 0 errors and 0 bytes definitely
# or indirectly lost.
#
#   tests/valgrind/run.sh [BUILD_DIR]        (default build-valgrind)
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-valgrind}
work=$build/valgrind-work
rm -rf "$work"
mkdir -p "$work"

for tool in valgrind tmux; do
  command -v $tool >/dev/null || { echo "valgrind run: install the Debian package $tool" >&2; exit 2; }
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
programs=(alloc_run_test launcher_run_test launcher_forms_test map_hint_test)
cmake --build "$build" -j "$(nproc)" --target vorlan "${programs[@]}" >/dev/null || exit 2

memcheck=(valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect
          --errors-for-leak-kinds=definite,indirect --track-origins=yes --error-exitcode=99)

failed=0
# One table row from a valgrind log: errors, bytes definitely and indirectly lost.
report() {
  local name=$1 log=$2 code=$3 expected=$4 errors definite indirect verdict=ok
  errors=$(grep -o 'ERROR SUMMARY: [0-9,]* errors' "$log" | tail -1 | tr -dc '0-9')
  definite=$(grep -o 'definitely lost: [0-9,]* bytes' "$log" | tail -1 | tr -dc '0-9')
  indirect=$(grep -o 'indirectly lost: [0-9,]* bytes' "$log" | tail -1 | tr -dc '0-9')
  [ -n "$errors" ] || { errors="?"; verdict="NO SUMMARY"; }
  definite=${definite:-0}
  indirect=${indirect:-0}
  if [ "$errors" != 0 ] || [ "$definite" != 0 ] || [ "$indirect" != 0 ] || [ "$code" != "$expected" ]; then
    verdict="FAILED (log: $log)"
    failed=1
  fi
  echo "| $name | $code (expected $expected) | $errors | $definite | $indirect | $verdict |"
}

echo "Command: \`tests/valgrind/run.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), $(valgrind --version), $(nproc) cores."
echo
echo "| run | exit code | errors | definitely lost (bytes) | indirectly lost (bytes) | result |"
echo "|---|---|---|---|---|---|"

# The test programs bring their own nothrow operator new (the switch that
# makes one allocation fail): valgrind must leave it in place and watch the
# standard library's allocator behind it.
for program in "${programs[@]}"; do
  log=$work/$program.log
  (cd "$work" && "${memcheck[@]}" --soname-synonyms=somalloc=nouserintercepts --log-file="$log" \
     "$build/tests/launcher/$program" >"$work/$program.out" 2>&1)
  report "$program (memory console)" "$log" $? 0
done

# ---- The shipped binary in tmux --------------------------------------------
tmux_() { tmux -L vorlan-valgrind -f /dev/null "$@"; }

wait_for_text() {
  local text=$1 tries=0
  until tmux_ capture-pane -p -t run 2>/dev/null | grep -qF "$text"; do
    sleep 0.1
    tries=$((tries + 1))
    [ $tries -lt 600 ] || { echo "valgrind run: the screen never showed \"$text\"" >&2; return 1; }
  done
}

keys() { tmux_ send-keys -t run "$@"; }
# Escape alone is told from the start of a key sequence by a pause.
escape() { keys Escape; sleep 0.5; }

start_run() {
  local name=$1
  shift
  local folder=$work/$name
  mkdir -p "$folder"
  printf 'xxE2M7yy' >"$folder/A.WAD"
  printf 'no level code E1X1' >"$folder/N.WAD"
  local arguments
  printf -v arguments '%q ' "$@"
  tmux_ new-session -d -x 80 -y 25 -s run \
    "cd $(printf %q "$folder") && ${memcheck[*]} --log-file=memcheck.log $(printf %q "$build/vorlan") $arguments; echo \$? > code"
  wait_for_text "Enter Wad File Name"
}

finish_run() {
  local name=$1 expected=$2 folder=$work/$1 tries=0
  until [ -s "$folder/code" ] || [ $tries -ge 600 ]; do sleep 0.1; tries=$((tries + 1)); done
  tmux_ kill-server 2>/dev/null
  report "vorlan in tmux: $name" "$folder/memcheck.log" "$(cat "$folder/code" 2>/dev/null || echo none)" "$expected"
}

tmux_ kill-server 2>/dev/null

start_run both_forms_accepted A.WAD
keys Enter && wait_for_text "Current Episode" && keys Enter
finish_run both_forms_accepted 0

start_run first_form_cancelled A.WAD
escape
finish_run first_form_cancelled 1

start_run second_form_cancelled A.WAD
keys Enter && wait_for_text "Current Episode" && escape
finish_run second_form_cancelled 1

start_run open_fails_then_corrected MISSING.WAD
keys Enter && wait_for_text "Couldn't Open MISSING.WAD File!"
keys End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace && keys -l A.WAD && keys Enter
wait_for_text "Current Episode" && keys Enter
finish_run open_fails_then_corrected 0

start_run no_level_code N.WAD
keys Enter && wait_for_text "Couldn't Find Level Code" && keys Tab Tab 3 Enter
finish_run no_level_code 0

exit $failed
