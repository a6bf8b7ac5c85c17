#!/usr/bin/env bash
# Runs the fuzz targets side by side, each for a bounded time on a working
# copy of its committed seeds, and prints one line per target: executions,
# seconds, and whether it found anything.
#
#   fuzz/run.sh BUILD_DIR SECONDS [PROCESSES_PER_TARGET] [TARGET...]
#
# With more than one process per target the target runs in libFuzzer's fork
# mode. A finding is kept as BUILD_DIR/fuzz-work/TARGET/crash-* (or leak-*,
# timeout-*), and the script exits non-zero.
set -uo pipefail

build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [PROCESSES_PER_TARGET] [TARGET...]}
seconds=${2:?seconds per target}
processes=${3:-1}
shift $(($# < 3 ? $# : 3))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(field_keys_fuzz update_fuzz scan_fuzz launcher_run_fuzz keydecoder_fuzz
  wad_directory_fuzz dos_format_fuzz)

source_dir=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$build" && pwd) || exit 2
work=$build/fuzz-work
mkdir -p "$work"

run_target() {
  local target=$1 folder=$work/$1
  mkdir -p "$folder/corpus"
  cp -n "$source_dir/corpus/$target/"* "$folder/corpus/" 2>/dev/null
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$folder/")
  [ -f "$source_dir/$target.dict" ] && options+=(-dict="$source_dir/$target.dict")
  [ "$processes" -gt 1 ] && options+=(-fork="$processes")
  (cd "$folder" && "$build/fuzz/$target" "${options[@]}" "$folder/corpus" >"$folder/log" 2>&1)
  echo $? >"$folder/status"
}

for target in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "fuzz: $build/fuzz/$target is not built" >&2
    exit 2
  fi
  rm -f "$work/$target/status" "$work/$target/log"
  run_target "$target" &
done
wait

# The executions of a run: the final statistics of a single process, or the
# count on fork mode's last status line.
executions() {
  local log=$1 count
  count=$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')
  [ "$processes" -gt 1 ] && count=$(grep -o '^#[0-9]*: cov' "$log" | tail -1 | tr -dc '0-9')
  echo "${count:-0}"
}

failed=0
printf '| target | processes | seconds | executions | result |\n|---|---|---|---|---|\n'
for target in "${targets[@]}"; do
  folder=$work/$target
  status=$(cat "$folder/status")
  result="no finding"
  if [ "$status" -ne 0 ]; then
    failed=1
    result="FINDING (exit $status): $(ls "$folder" | grep -E '^(crash|leak|timeout|oom)-' | head -1)"
    echo "---- $target log (end) ----" >&2
    grep -v '^#' "$folder/log" | tail -40 >&2
  fi
  printf '| %s | %s | %s | %s | %s |\n' "$target" "$processes" "$seconds" "$(executions "$folder/log")" "$result"
done
exit $failed
