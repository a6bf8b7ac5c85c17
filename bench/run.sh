#!/usr/bin/env bash
# `make bench`: every benchmark of the launcher beside its peer, measured in
# the same run, medians of BENCH_ROUNDS rounds (default 5). Prints Markdown
# tables (the figures in PERFORMANCE.md come from here) and keeps them in
# BUILD/bench-results.md.
#
#   1. The level scan on generated WAD files of 16 MiB and 512 MiB, from the
#      page cache: the block scan beside the byte-by-byte reference, beside
#      `cat FILE > /dev/null` (the read limit) and beside
#      `grep -m1 -obaE 'E[0-9]M[0-9]' FILE`.
#   2-4. The launcher's first form in tmux (80 x 25) beside a comparable
#      `dialog --form`: time to the form on screen, bytes sent to the
#      terminal (first draw, per typed character, per move to the next
#      field), processor time while idle for 10 s, and peak memory.
#   5. The DOS build (bench/dos_bench.sh): VORLAN.COM's size, the heap free
#      at its first form, and in DOSBox the scan of an 8 MiB WAD beside
#      COPY to NUL.
#
# Environment: BENCH_BUILD (build folder, default build-bench), BENCH_WORK
# (generated files, default $TMPDIR/vorlan-bench), BENCH_ROUNDS, BENCH_ONLY
# (scan, tui or dos to run one part).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
work=${BENCH_WORK:-${TMPDIR:-/tmp}/vorlan-bench}
rounds=${BENCH_ROUNDS:-5}
only=${BENCH_ONLY:-}
results=$build/bench-results.md

# dialog is only a measured peer: install it when it is missing.
need_package() {
  command -v "$1" >/dev/null && return 0
  echo "bench: installing $2 (a measured peer)" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$2" >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$2" >/dev/null; }
}
need_package dialog dialog
need_package tmux tmux
[ -x /usr/bin/time ] || need_package /usr/bin/time time

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAN_BENCH=ON -DVORLAN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_tools >/dev/null
tools=$build/bench
mkdir -p "$work"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "-"; else printf "%.2f", a / b }'; }

exec > >(tee "$results")
echo "# Benchmark results"
echo
echo "Command: \`make bench\` (BENCH_ROUNDS=$rounds) on $(date -u '+%Y-%m-%d %H:%M UTC'), commit" \
     "$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?')$(git -C "$root" diff --quiet 2>/dev/null || echo ' with local changes');" \
     "$(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'))."
echo "Every figure is a median of $rounds rounds in which the peers ran in turn."

scan_benchmarks() {
  local files=() size kind file
  for size in 16 512; do
    for kind in code none; do
      file=$work/wad-${size}M-$kind.wad
      [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -eq $((size << 20)) ] || "$tools/make_wad" "$size" "$kind" "$file"
      files+=("$file")
    done
  done
  cat "${files[@]}" >/dev/null  # into the page cache

  echo
  echo "## 1. Level scan throughput (page cache)"
  echo
  echo "Generated WAD files (\`bench/make_wad.cpp\`): random bytes, one in 32 an 'E' (a quarter of them followed by"
  echo "a digit, half of those by an 'M'), no level code except \"E3M7\" in the last four bytes of the *code* files."
  echo
  echo "### In one process (Google Benchmark, \`scan_bench\`)"
  echo
  echo "| file | ScanLevelCode MiB/s | SearchLevel MiB/s | reference MiB/s | ScanLevelCode / reference |"
  echo "|---|---|---|---|---|"
  local csv
  csv=$("$tools/scan_bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_format=csv "${files[@]}" 2>/dev/null)
  for file in "${files[@]}"; do
    local base fast search reference
    base=$(basename "$file")
    # bytes_per_second of each median row (the only row of a single round), in MiB/s.
    local suffix=/real_time_median
    [ "$rounds" -gt 1 ] || suffix=/real_time
    pick() { echo "$csv" | awk -F, -v name="\"$1/$base$suffix\"" '$1 == name { printf "%.0f", $6 / 1048576 }'; }
    fast=$(pick ScanLevelCode)
    search=$(pick SearchLevel)
    reference=$(pick Reference)
    echo "| $base | $fast | $search | $reference | $(ratio "$fast" "$reference") |"
  done

  echo
  echo "### As processes (\`time_commands\`: wall time from start to exit, seconds)"
  echo
  echo "| file | scan_file fast | scan_file reference | cat > /dev/null | grep -m1 -obaE | reference / scan | scan / cat | grep / scan |"
  echo "|---|---|---|---|---|---|---|---|"
  for file in "${files[@]}"; do
    local times scan reference cat grep
    times=$("$tools/time_commands" "$rounds" \
      scan "$tools/scan_file" fast "$file" -- \
      reference "$tools/scan_file" reference "$file" -- \
      cat cat "$file" -- \
      grep grep -m1 -obaE 'E[0-9]M[0-9]' "$file")
    seconds() { echo "$times" | awk -v name="$1" '$1 == name { print $2 }'; }
    scan=$(seconds scan)
    reference=$(seconds reference)
    cat=$(seconds cat)
    grep=$(seconds grep)
    echo "| $(basename "$file") | $scan | $reference | $cat | $grep | $(ratio "$reference" "$scan") |" \
         "$(ratio "$scan" "$cat") | $(ratio "$grep" "$scan") |"
  done
}

# ---- The first form in tmux, beside dialog --form --------------------------

tmux_() { tmux -L vorlan-bench -f /dev/null "$@"; }

# The first form of dialog's that matches the launcher's: its heading and
# four text fields of 40 cells taking up to 50 characters.
dialog_form=(dialog --title "Vorlan V1.0" --form "Written By Merrowick" 12 78 4
  "Enter Wad File Name" 1 1 "" 1 35 40 50 "Enter Wad Additon 1" 2 1 "" 2 35 40 50
  "Enter Wad Additon 2" 3 1 "" 3 35 40 50 "Enter Wad Additon 3" 4 1 "" 4 35 40 50)

now_ns() { date +%s%N; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Waits until the pane shows the text; gives up after 10 s.
wait_for_text() {
  local session=$1 text=$2 tries=0
  until tmux_ capture-pane -p -t "$session" 2>/dev/null | grep -qF "$text"; do
    tries=$((tries + 1))
    [ $tries -lt 5000 ] || { echo "bench: $session never showed \"$text\"" >&2; return 1; }
  done
}

# Waits until the output file has grown past `from` and then stayed the
# same for 300 ms (or 2 s passed without growth).
wait_for_output() {
  local file=$1 from=$2 last quiet=0 waited=0
  while [ "$(size_of "$file")" -le "$from" ] && [ $waited -lt 100 ]; do sleep 0.02; waited=$((waited + 1)); done
  last=$(size_of "$file")
  while [ $quiet -lt 15 ]; do
    sleep 0.02
    local now
    now=$(size_of "$file")
    if [ "$now" -eq "$last" ]; then quiet=$((quiet + 1)); else quiet=0; last=$now; fi
  done
}

# Processor time of a process so far, in nanoseconds.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }

# Starts a program in its own 80 x 25 session, held until released, with its
# output piped to a file and /usr/bin/time -v around it.
start_held() {
  local session=$1 folder=$2
  shift 2
  rm -f "$folder/go" "$folder/out" "$folder/time"
  mkfifo "$folder/go"
  : >"$folder/out"
  local command
  printf -v command '%q ' "$@"
  tmux_ new-session -d -x 80 -y 25 -s "$session" \
    "cd $(printf %q "$folder") && read -r _ < go && exec /usr/bin/time -v -o time $command"
  tmux_ pipe-pane -o -t "$session" "cat >> $(printf %q "$folder/out")"
}

# One round for one program: prints "start_ms first_draw_bytes per_key_bytes
# per_move_bytes" and leaves the program idle at its first form.
measure_program() {
  local session=$1 folder=$2 move_key=$3 start began out=$2/out before
  began=$(now_ns)
  echo >"$folder/go"
  wait_for_text "$session" "Enter Wad Additon 3"
  start=$(( ($(now_ns) - began) / 1000 ))
  wait_for_output "$out" 0
  local first_draw keys=() moves=() i
  first_draw=$(size_of "$out")
  for i in 1 2 3 4 5 6 7 8 9 10; do
    before=$(size_of "$out")
    tmux_ send-keys -t "$session" -l "w"
    wait_for_output "$out" "$before"
    keys+=($(( $(size_of "$out") - before )))
  done
  for i in 1 2 3; do
    before=$(size_of "$out")
    tmux_ send-keys -t "$session" "$move_key"
    wait_for_output "$out" "$before"
    moves+=($(( $(size_of "$out") - before )))
  done
  echo "$(awk -v us="$start" 'BEGIN { printf "%.1f", us / 1000 }') $first_draw" \
       "$(printf '%s\n' "${keys[@]}" | median) $(printf '%s\n' "${moves[@]}" | median)"
}

program_pid() { pgrep -P "$(tmux_ display -p -t "$1" '#{pane_pid}')" | head -1; }

end_program() {
  local session=$1 folder=$2 tries=0
  tmux_ send-keys -t "$session" Escape
  while tmux_ has-session -t "$session" 2>/dev/null && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
  tmux_ kill-session -t "$session" 2>/dev/null || true
  tries=0
  until grep -q 'Maximum resident' "$folder/time" 2>/dev/null || [ $tries -ge 100 ]; do sleep 0.05; tries=$((tries + 1)); done
  awk -F': ' '/Maximum resident/ { print $2 }' "$folder/time"
}

tui_benchmarks() {
  local vfolder=$work/tui-vorlan dfolder=$work/tui-dialog round
  mkdir -p "$vfolder" "$dfolder"
  # The default settings, so that the launcher shows no message of its own.
  printf '\002\000\000\000\001\000\000\000\002\000' >"$vfolder/Pelvorn.CFG"
  tmux_ kill-server 2>/dev/null || true
  local v_start=() v_draw=() v_key=() v_move=() v_idle=() v_rss=()
  local d_start=() d_draw=() d_key=() d_move=() d_idle=() d_rss=()
  for round in $(seq "$rounds"); do
    start_held vorlan "$vfolder" "$build/vorlan"
    start_held dialog "$dfolder" "${dialog_form[@]}"
    read -r s f k m < <(measure_program vorlan "$vfolder" Tab)
    v_start+=("$s"); v_draw+=("$f"); v_key+=("$k"); v_move+=("$m")
    read -r s f k m < <(measure_program dialog "$dfolder" Down)
    d_start+=("$s"); d_draw+=("$f"); d_key+=("$k"); d_move+=("$m")

    # Both idle at their form over the same 10 s.
    local vpid dpid v0 d0
    vpid=$(program_pid vorlan)
    dpid=$(program_pid dialog)
    v0=$(cpu_ns "$vpid")
    d0=$(cpu_ns "$dpid")
    sleep 10
    v_idle+=("$(awk -v a="$v0" -v b="$(cpu_ns "$vpid")" 'BEGIN { printf "%.4f", (b - a) / 1e7 / 10 }')")
    d_idle+=("$(awk -v a="$d0" -v b="$(cpu_ns "$dpid")" 'BEGIN { printf "%.4f", (b - a) / 1e7 / 10 }')")
    v_rss+=("$(end_program vorlan "$vfolder")")
    d_rss+=("$(end_program dialog "$dfolder")")
  done
  tmux_ kill-server 2>/dev/null || true

  m() { printf '%s\n' "$@" | median; }
  echo
  echo "## 2-4. The first form in tmux 3 (80 x 25, TERM=tmux-256color), beside \`dialog --form\`"
  echo
  echo "dialog $(dialog --version 2>&1 | awk '{ print $2 }') shows a comparable form: the same heading, four fields of 40"
  echo "cells taking 50 characters. Each program starts held on a FIFO, under \`/usr/bin/time -v\`, with"
  echo "\`tmux pipe-pane -o\` collecting its output. *Start* is from release to the last prompt on the"
  echo "pane (polled with capture-pane, a few ms of resolution). Typed characters go into the first field"
  echo "(10 per round); the move to the next field is Tab for the launcher, Down for dialog (its Tab leaves"
  echo "the fields for the buttons). Idle is processor time (/proc/PID/schedstat) over 10 s at the form."
  echo
  echo "| measure | vorlan | dialog --form | vorlan / dialog |"
  echo "|---|---|---|---|"
  local vs ds
  row() { echo "| $1 | $2 | $3 | $(ratio "$2" "$3") |"; }
  row "start to first form drawn (ms)" "$(m "${v_start[@]}")" "$(m "${d_start[@]}")"
  row "bytes, first draw" "$(m "${v_draw[@]}")" "$(m "${d_draw[@]}")"
  row "bytes per typed character" "$(m "${v_key[@]}")" "$(m "${d_key[@]}")"
  row "bytes per move to the next field" "$(m "${v_move[@]}")" "$(m "${d_move[@]}")"
  row "idle processor time (% of a core)" "$(m "${v_idle[@]}")" "$(m "${d_idle[@]}")"
  row "peak resident memory (KiB)" "$(m "${v_rss[@]}")" "$(m "${d_rss[@]}")"
}

source "$root/bench/dos_bench.sh"

case "$only" in
  scan) scan_benchmarks ;;
  tui) tui_benchmarks ;;
  dos) dos_benchmarks ;;
  *) scan_benchmarks; tui_benchmarks; dos_benchmarks ;;
esac
