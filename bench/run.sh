#!/usr/bin/env bash
# `make bench`: every benchmark of the launcher beside its peer, measured in
# the same run, medians of BENCH_ROUNDS rounds (default 5). Prints Markdown
# tables (the figures in PERFORMANCE.md come from here) and keeps them in
# BUILD/bench-results.md.
#
#   1. The level scan on generated WAD files of 64 MiB to 4 GiB and of six
#      contents (random, near misses, and contents made to defeat a scan),
#      from the page cache: every path beside `cat FILE > /dev/null` (the
#      read limit) in paired rounds; the read block measured the same way;
#      and the block scan beside the byte-by-byte reference and
#      `grep -m1 -obaE 'E[0-9]M[0-9]' FILE`.
#   2-4. The launcher's first form in tmux (80 x 25) beside a comparable
#      `dialog --form`: time to the form on screen, bytes sent to the
#      terminal (first draw, per typed character, per move to the next
#      field), processor time while idle for 10 s, and peak memory.
#   1b. The wait between the forms (the scan and the maps row's reads of
#      the directory) beside the scan alone, on IWAD-like files of 16 MiB
#      and 1 GiB.
#   5. The DOS build (bench/dos_bench.sh): VORLAN.COM's size, the heap free
#      at its first form, and in DOSBox at its default cycles=auto and at
#      fixed cycles 3000 and 20000 the scan and the whole wait on IWAD-like
#      files of 27 MiB (the first code 10 MiB in) and 28 MiB (no code),
#      today's build beside this one; the scan's sieves side by side; and
#      DOSBox's processor time while a form waits.
#
# Environment: BENCH_BUILD (build folder, default build-bench), BENCH_WORK
# (generated files, default $TMPDIR/vorlan-bench), BENCH_ROUNDS, BENCH_ONLY
# (scan, wait, tui or dos to run one part; wait: the wait between the forms
# and the read block), BENCH_SIZES (file sizes in MiB, default
# "64 256 1024 4096"), BENCH_KEEP (keep the files of 1 GiB and more, which
# are otherwise removed after use).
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

# Each scan beside cat in paired rounds: prints, for each label but cat, the
# median and the smallest of its per-round ratios to cat, as "label median
# min" lines. Reads time_commands' output (label, median, fastest, slowest,
# then one time per round).
paired_ratios() {
  awk -F'\t' '
    { label[NR] = $1; for (i = 5; i <= NF; ++i) t[NR, i - 4] = $i; n = NF - 4; if ($1 == "cat") c = NR }
    END {
      for (r = 1; r <= NR; ++r) {
        if (r == c) continue
        for (i = 1; i <= n; ++i) {
          x = t[r, i] / t[c, i]
          for (j = i - 1; j >= 1 && v[j] > x; --j) v[j + 1] = v[j]
          v[j + 1] = x
        }
        m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
        printf "%s %.2f %.2f\n", label[r], m, v[1]
        delete v
      }
    }'
}

# The paths of the block scan that this processor runs, fastest first.
running_paths() {
  local probe=$work/probe.wad path
  printf 'xxE1M1' >"$probe"
  for path in avx2 sse2 portable; do
    "$tools/scan_file" "$path" "$probe" >/dev/null 2>&1 && echo "$path"
  done
}

# Makes (or reuses) the generated file of SIZE MiB with CONTENT; prints its name.
wad_file() {
  local file=$work/wad-$1M-$2.wad bytes=$(($1 << 20))
  # An IWAD-like file has its directory of 2048 entries after the lumps.
  [ "$2" != iwad ] || bytes=$((bytes + 2048 * 16))
  [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -eq $bytes ] || "$tools/make_wad" "$1" "$2" "$file"
  echo "$file"
}

# The read block: the scan built with each block beside cat on 1 GiB.
block_benchmarks() {
  echo
  echo "### The read block"
  echo
  echo "The fastest path (\`scan_file_<KiB>k fast\`, the same scan built with other blocks) beside \`cat\` on"
  echo "1 GiB, median (minimum) of the per-round ratios. *chosen*: the smallest block whose median on every"
  echo "content is within 2 % of the fastest block's on that content."
  echo
  local blocks=(64 128 256 512 1024 2048 4096) medians=()
  local header="| content |" rule="|---|" size content file
  for size in "${blocks[@]}"; do header+=" $size KiB |"; rule+="---|"; done
  echo "$header"
  echo "$rule"
  for content in random E1M; do
    file=$(wad_file 1024 "$content")
    cat "$file" >/dev/null
    local args=(cat cat "$file")
    for size in "${blocks[@]}"; do args+=(-- "b$size" "$tools/scan_file_${size}k" fast "$file"); done
    local line="| $content |"
    while read -r label median least; do
      line+=" $median ($least) |"
      medians+=("$content ${label#b} $median")
    done < <("$tools/time_commands" "$rounds" "${args[@]}" | paired_ratios)
    echo "$line"
    [ -n "${BENCH_KEEP:-}" ] || rm -f "$file"
  done

  echo
  echo "Chosen: $(printf '%s\n' "${medians[@]}" | awk '
    { m[$1, $2] = $3; if (!($1 in best) || $3 < best[$1]) best[$1] = $3; if (!($2 in seen)) { seen[$2] = 1; order[++n] = $2 } }
    END {
      for (i = 1; i <= n; ++i) {
        ok = 1
        for (c in best) if (m[c, order[i]] > best[c] * 1.02) ok = 0
        if (ok) { print order[i] " KiB"; exit }
      }
    }')."
}

# The wait between the two forms (wait_file: the scan and the maps row's
# reads of the directory) beside the scan alone, on IWAD-like files whose
# first code is 10 MiB in and whose directory is at the end.
wait_benchmarks() {
  echo
  echo "## 1b. The wait between the two forms beside the scan alone"
  echo
  echo "IWAD-like files (\`make_wad SIZE iwad\`): random lumps, the first code 10 MiB in, a directory of"
  echo "2048 lumps after them. \`wait_file ROUNDS FILE\` times, in one process and in turns of order, *wait*:"
  echo "the scan behind its notice and then the maps row's reads of the directory, as after Enter on the"
  echo "first form, and *scan*: ScanLevelCode alone; median (minimum) of the per-round ratios wait / scan."
  echo
  echo "| file | scan (s, median) | wait (s, median) | wait / scan |"
  echo "|---|---|---|---|"
  local size file scan wait median least
  for size in 16 1024; do
    file=$(wad_file "$size" iwad)
    cat "$file" >/dev/null
    read -r scan wait median least < <("$tools/wait_file" "$((rounds * 20))" "$file")
    echo "| $size MiB | $scan | $wait | $median ($least) |"
    [ "$size" -lt 1024 ] || [ -n "${BENCH_KEEP:-}" ] || rm -f "$file"
  done
}

scan_benchmarks() {
  local sizes=(${BENCH_SIZES:-64 256 1024 4096})
  local contents=(random nearmiss E E1M EM digits)
  local paths=($(running_paths))
  local size content file path

  echo
  echo "## 1. Level scan beside \`cat FILE > /dev/null\` (page cache)"
  echo
  echo "Generated WAD files (\`bench/make_wad.cpp\`), each read whole: its only level code is \"E3M7\" in its"
  echo "last four bytes. *random*: random bytes; *nearmiss*: random bytes, one in 32 an 'E', a quarter of those"
  echo "followed by a digit and half of those by an 'M'; *E*: 'E' bytes; *E1M*: \"E1M\" again and again; *EM*:"
  echo "\"EM\" again and again; *digits*: \"0123456789\" again and again. Each round runs \`cat\` and the scan on"
  echo "every path (\`scan_file PATH FILE\`, with the build's read block) back to back, in turns of order; a"
  echo "figure is the median of the per-round ratios scan / cat, and in brackets their minimum."
  echo
  local header="| file | content | cat (s, median) |" rule="|---|---|---|"
  for path in "${paths[@]}"; do header+=" $path / cat |"; rule+="---|"; done
  echo "$header"
  echo "$rule"
  for size in "${sizes[@]}"; do
    for content in "${contents[@]}"; do
      file=$(wad_file "$size" "$content")
      cat "$file" >/dev/null  # into the page cache
      local args=(cat cat "$file")
      for path in "${paths[@]}"; do args+=(-- "$path" "$tools/scan_file" "$path" "$file"); done
      local times line
      times=$("$tools/time_commands" "$rounds" "${args[@]}")
      line="| $size MiB | $content | $(echo "$times" | awk -F'\t' '$1 == "cat" { print $2 }') |"
      while read -r label median least; do line+=" $median ($least) |"; done < <(echo "$times" | paired_ratios)
      echo "$line"
      # Files of a GiB and more are made again when needed rather than kept.
      [ "$size" -lt 1024 ] || [ -n "${BENCH_KEEP:-}" ] || rm -f "$file"
    done
  done

  block_benchmarks
  echo
  echo "### The test alone, from memory"
  echo
  echo "Each 256 MiB file read into memory once (\`scan_memory\`); each round copies it block by block, as"
  echo "a read from the page cache does, and scans it on every path through a stream over that memory, in"
  echo "turns of order. *scan / copy* is the median (minimum) of the per-round ratios; *test alone* is the"
  echo "bytes over the median scan less the median copy. A path whose test alone runs at T beside a copy"
  echo "at C comes to about 1 + C / T times \`cat\`."
  echo
  header="| content | copy (GB/s) |"; rule="|---|---|"
  for path in "${paths[@]}"; do header+=" $path: scan / copy | $path: test alone (GB/s) |"; rule+="---|---|"; done
  echo "$header"
  echo "$rule"
  for content in "${contents[@]}"; do
    file=$(wad_file 256 "$content")
    local line="| $content |" bytes
    bytes=$(stat -c %s "$file")
    while IFS=$'\t' read -r label seconds median least alone; do
      if [ "$label" = copy ]; then
        line+=" $(awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%.1f", b / s / 1e9 }') |"
      else
        line+=" $median ($least) | $(awk -v a="$alone" 'BEGIN { printf "%.1f", a / 1e9 }') |"
      fi
    done < <("$tools/scan_memory" "$rounds" "$file")
    echo "$line"
  done

  echo
  echo "### Beside the byte-by-byte reference and grep"
  echo
  echo "Wall time of each as a process (\`time_commands\`, medians, seconds) on the 64 MiB files, and the"
  echo "block scan's speed in one process (Google Benchmark, \`scan_bench\`, MiB/s)."
  echo
  echo "| file | scan_file fast | scan_file reference | grep -m1 -obaE | reference / scan | grep / scan | ScanLevelCode MiB/s | reference MiB/s |"
  echo "|---|---|---|---|---|---|---|---|"
  local files=() csv
  for content in random nearmiss; do files+=("$(wad_file 64 "$content")"); done
  cat "${files[@]}" >/dev/null
  csv=$("$tools/scan_bench" --benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_format=csv "${files[@]}" 2>/dev/null)
  for file in "${files[@]}"; do
    local base times scan reference grep suffix=/real_time_median
    base=$(basename "$file")
    [ "$rounds" -gt 1 ] || suffix=/real_time
    pick() { echo "$csv" | awk -F, -v name="\"$1/$base$suffix\"" '$1 == name { printf "%.0f", $6 / 1048576 }'; }
    times=$("$tools/time_commands" "$rounds" \
      scan "$tools/scan_file" fast "$file" -- \
      reference "$tools/scan_file" reference "$file" -- \
      grep grep -m1 -obaE 'E[0-9]M[0-9]' "$file")
    seconds() { echo "$times" | awk -F'\t' -v name="$1" '$1 == name { print $2 }'; }
    scan=$(seconds scan)
    reference=$(seconds reference)
    grep=$(seconds grep)
    echo "| $base | $scan | $reference | $grep | $(ratio "$reference" "$scan") | $(ratio "$grep" "$scan") |" \
         "$(pick ScanLevelCode) | $(pick Reference) |"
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
# output piped to a file and /usr/bin/time -v around it, under TERM=$3.
start_held() {
  local session=$1 folder=$2 term=$3
  shift 3
  rm -f "$folder/go" "$folder/out" "$folder/time"
  mkfifo "$folder/go"
  : >"$folder/out"
  local command
  printf -v command '%q ' "$@"
  tmux_ new-session -d -x 80 -y 25 -s "$session" \
    "cd $(printf %q "$folder") && read -r _ < go && TERM=$term exec /usr/bin/time -v -o time $command"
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
    start_held vorlan "$vfolder" tmux-256color "$build/vorlan"
    start_held dialog "$dfolder" tmux-256color "${dialog_form[@]}"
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
  # The first draw under other descriptions of the same tmux: with bce an
  # erase fills in the current colours, and the launcher then sends only
  # the cells that differ from the blank screen.
  local terms=(tmux-256color xterm-256color) term
  local -A v_first d_first
  for term in "${terms[@]}"; do
    local vs=() ds=()
    for round in $(seq "$rounds"); do
      start_held vorlan "$vfolder" "$term" "$build/vorlan"
      start_held dialog "$dfolder" "$term" "${dialog_form[@]}"
      read -r s f k m < <(measure_program vorlan "$vfolder" Tab)
      vs+=("$f")
      read -r s f k m < <(measure_program dialog "$dfolder" Down)
      ds+=("$f")
      end_program vorlan "$vfolder" >/dev/null
      end_program dialog "$dfolder" >/dev/null
    done
    v_first[$term]=$(printf '%s\n' "${vs[@]}" | median)
    d_first[$term]=$(printf '%s\n' "${ds[@]}" | median)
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

  echo
  echo "### The first draw under each TERM, in the same tmux"
  echo
  echo "| TERM | bce in its terminfo | vorlan, bytes | dialog --form, bytes | vorlan / dialog |"
  echo "|---|---|---|---|---|"
  for term in "${terms[@]}"; do
    local bce=no
    infocmp -1 "$term" 2>/dev/null | grep -qx $'\tbce,' && bce=yes
    echo "| $term | $bce | ${v_first[$term]} | ${d_first[$term]} | $(ratio "${v_first[$term]}" "${d_first[$term]}") |"
  done
}

source "$root/bench/dos_bench.sh"

case "$only" in
  scan) scan_benchmarks; wait_benchmarks ;;
  wait) wait_benchmarks; block_benchmarks ;;
  tui) tui_benchmarks ;;
  dos) dos_benchmarks ;;
  *) scan_benchmarks; wait_benchmarks; tui_benchmarks; dos_benchmarks ;;
esac
