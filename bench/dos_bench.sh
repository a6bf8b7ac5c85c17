# The DOS build's figures, sourced by bench/run.sh (BENCH_ONLY=dos runs only
# these): VORLAN.COM's size, the heap free at its first form; the wait
# between the forms on two IWAD-like files (27 MiB whose first code is
# 10 MiB in, and 28 MiB with no code, read to its end) in DOSBox at its
# default cycles=auto and at fixed cycles 3000 and 20000, today's build
# (BENCH_DOS_BASELINE, by default the last commit before the 60 KiB blocks)
# beside this one in the same run; DOSBox's speed tick by tick after the
# switch; the pairs' sieve beside the samples and the pairs before it; and
# the host processor time DOSBox takes while a form waits.
# Every time comes from the BIOS clock inside DOSBox (18.2 ticks a second);
# the rounds run in turn, and a figure is the median of the rounds.

dos_baseline=${BENCH_DOS_BASELINE:-7ec3146}
# The last build whose pairs' table held every pair with an 'E' or an 'M',
# four pairs a pass: the sieve table sets this one beside it.
dos_pairs_before=${BENCH_DOS_PAIRS_BEFORE:-26afc6c}

# Runs the batch lines in a headless DOSBox at the cycles on the folder;
# 1800 s at most.
run_dosbox() {
  local folder=$1 cycles=$2 config=$1.conf
  shift 2
  { printf '@echo off\r\n'; printf '%s\r\n' "$@"; } >"$folder/RUN.BAT"
  printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=auto\ncycles=%s\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nc:\nCALL RUN.BAT\nexit\n' \
    "$cycles" "$folder" >"$config"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 1800 dosbox -conf "$config" -noconsole \
    >"$folder.log" 2>&1 || { echo "bench: DOSBox did not end by itself" >&2; return 1; }
}

hex_symbol() { printf '%d\n' "$(grep -m1 -E "^ +0x[0-9a-f]+ +$2 = " "$1" | awk '{ print $1 }')"; }

# The first number of a file of DOSBox's folder (SCANTIME's ticks, TICKS's count).
first_number() { awk 'NR == 1 { print $1 + 0 }' "$1"; }

# The DOS tools of a commit (by default the baseline), built from its
# tracked files alone; prints the build's folder.
build_dos_baseline() {
  local commit=${1:-$dos_baseline} name=${2:-baseline}
  local source=$work/dos-$name-src build=$work/dos-$name-build
  rm -rf "$source"
  mkdir -p "$source"
  git -C "$root" archive "$commit" | tar -x -C "$source"
  cmake -S "$source" -B "$build" -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake >/dev/null
  cmake --build "$build" -j "$(nproc)" --target VORLAN SCANTIME >/dev/null
  echo "$build"
}

# The batch lines of one timed wait: TICKS, VORLAN on the file, TICKS,
# VORLAN on the tiny WAD, TICKS (each from Enter on the first form to Esc
# on the second); the wait is the first run less the second. OUT is put
# before the TICKS files' names; with IDLE, DOS idles that many ticks
# before each run, as while a user reads the first form: at cycles=auto
# DOSBox picks its speed after the switch from the time since it last
# picked one, which a run that follows another at full speed at once finds
# mostly busy.
wait_lines() {
  local program=$1 file=$2 tag=$3 out=${4:-} idle=${5:-}
  local second="TICKS $out${tag}D.TXT $idle"
  [ -n "$idle" ] || second=""
  echo "TICKS $out${tag}A.TXT $idle"; echo "$program $file < SCAN.IN"; echo "TICKS $out${tag}B.TXT"
  [ -z "$second" ] || echo "$second"
  echo "$program TINY.WAD < SCAN.IN"; echo "TICKS $out${tag}C.TXT"
}

wait_ticks() {
  local folder=$1 tag=$2 a b c d
  a=$(first_number "$folder/${tag}A.TXT"); b=$(first_number "$folder/${tag}B.TXT"); c=$(first_number "$folder/${tag}C.TXT")
  d=$b
  [ -f "$folder/${tag}D.TXT" ] && d=$(first_number "$folder/${tag}D.TXT")
  echo $(((b - a) - (c - d)))
}

# One DOSBox run at the cycles: per round, for IWAD.WAD and NOCODE.WAD, the
# scan alone (SCANTIME) and the whole wait of today's build and of this
# one, in turns of order, and this build's scan of the file named with a
# folder (.\IWAD.WAD), which it reads through the handle, not a file
# control block; at 3000 also this build's scan with LOADFIX leaving it
# room for the block but not for the pairs' table (the samples), and the
# scan of the build before the pairs' table changed; at auto
# also both waits after 3 s of DOS idle before each run. Prints one line
# per round and file: the file's name, then the ticks of "scan-today
# wait-today scan-now wait-now scan-samples scan-handle idle-wait-today
# idle-wait-now scan-pairs-before" ("-" where not measured).
dos_rounds() {
  local folder=$1 cycles=$2 held=$3 round file tag lines=()
  for round in $(seq "$rounds"); do
    for file in IWAD NOCODE; do
      tag=${file:0:1}$round   # DOS names: 8.3
      local today=("SCANTIM0 scan $file.WAD 0 ${tag}S0.TXT") now=("SCANTIME scan $file.WAD 0 ${tag}S1.TXT")
      mapfile -t -O 1 today < <(wait_lines VORLAN0 "$file.WAD" "${tag}W0")
      mapfile -t -O 1 now < <(wait_lines VORLAN "$file.WAD" "${tag}W1")
      local handle="SCANTIME scan .\\$file.WAD 0 ${tag}S3.TXT"
      if ((round % 2)); then lines+=("${today[@]}" "$handle" "${now[@]}"); else lines+=("${now[@]}" "$handle" "${today[@]}"); fi
      if [ "$cycles" = "fixed 3000" ]; then
        lines+=("LOADFIX -$held" "SCANTIME scan $file.WAD 0 ${tag}S2.TXT" "LOADFIX -F")
        lines+=("SCANTIM1 scan $file.WAD 0 ${tag}S4.TXT")
      fi
      if [ "$cycles" = auto ]; then
        mapfile -t -O "${#lines[@]}" lines < <(wait_lines VORLAN0 "$file.WAD" "${tag}I0" "" 55)
        mapfile -t -O "${#lines[@]}" lines < <(wait_lines VORLAN "$file.WAD" "${tag}I1" "" 55)
      fi
    done
  done
  run_dosbox "$folder" "$cycles" "${lines[@]}" || return 1
  for round in $(seq "$rounds"); do
    for file in IWAD NOCODE; do
      tag=${file:0:1}$round
      local samples=- idle_today=- idle_now=- pairs_before=-
      [ -f "$folder/${tag}S2.TXT" ] && samples=$(first_number "$folder/${tag}S2.TXT")
      [ -f "$folder/${tag}S4.TXT" ] && pairs_before=$(first_number "$folder/${tag}S4.TXT")
      [ -f "$folder/${tag}I0A.TXT" ] && idle_today=$(wait_ticks "$folder" "${tag}I0") idle_now=$(wait_ticks "$folder" "${tag}I1")
      echo "$file $(first_number "$folder/${tag}S0.TXT") $(wait_ticks "$folder" "${tag}W0")" \
           "$(first_number "$folder/${tag}S1.TXT") $(wait_ticks "$folder" "${tag}W1") $samples" \
           "$(first_number "$folder/${tag}S3.TXT") $idle_today $idle_now $pairs_before"
    done
  done
}

# DOSBox-X (the npm package of tests/dos/dosbox-x/, under Node) at its
# defaults: the same waits and this build's scan alone, $rounds rounds (at
# most 5: its batch files must stay short), with the files where its users
# keep them, in a folder it mounts (WHERE=folder: its drive D:, the results
# on a floppy image as C:), or on a 128 MiB disk image with one FAT16
# partition (WHERE=image), which its FAT driver reads at a far higher cost
# of host time. Prints the same lines as dos_rounds, the samples left out;
# nothing when DOSBox-X is not installed.
dosbox_x_rounds() {
  local folder=$1 where=$2 image=$1-x.img out=$1-x round file tag lines=() runner=$root/tests/dos/dosbox-x/run.js
  [ -f "$root/tests/dos/dosbox-x/node_modules/emulators/package.json" ] || return 0
  local count=$((rounds < 5 ? rounds : 5)) results="" disk=hdd at="@@1M"
  [ "$where" = folder ] && { results='C:\'; lines+=("D:"); disk=floppy; at=""; }
  for round in $(seq "$count"); do
    for file in IWAD NOCODE; do
      tag=${file:0:1}$round
      lines+=("SCANTIME scan $file.WAD 0 $results${tag}S1.TXT")
      mapfile -t -O "${#lines[@]}" lines < <(wait_lines VORLAN0 "$file.WAD" "${tag}W0" "$results")
      mapfile -t -O "${#lines[@]}" lines < <(wait_lines VORLAN "$file.WAD" "${tag}W1" "$results")
    done
  done
  [ "$where" = folder ] && lines+=("C:")
  { printf '@echo off\r\n'; printf '%s\r\n' "${lines[@]}"; } >"$folder/RUN.BAT"
  rm -f "$image"
  if [ "$where" = folder ]; then
    truncate -s 1440K "$image"
    PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 12 "$image" >/dev/null
    mcopy -i "$image" "$folder/RUN.BAT" ::/
  else
    truncate -s 128M "$image"
    # The partition table: one FAT16 partition from sector 2048 (1 MiB) to the end.
    printf '\x80\xfe\xff\xff\x06\xfe\xff\xff\x00\x08\x00\x00\x00\xf8\x03\x00' |
      dd of="$image" bs=1 seek=446 conv=notrunc status=none
    printf '\x55\xaa' | dd of="$image" bs=1 seek=510 conv=notrunc status=none
    PATH=$PATH:/usr/sbin:/sbin mkfs.fat -F 16 --offset 2048 "$image" $(((262144 - 2048) / 2)) >/dev/null
    mcopy -i "$image$at" "$folder"/*.WAD "$folder"/*.COM "$folder/SCAN.IN" "$folder/RUN.BAT" ::/
  fi
  local attempt mounted=""
  [ "$where" = folder ] && mounted=$folder
  for attempt in 1 2 3; do
    VORLAN_DOSBOX_X_CYCLES=auto VORLAN_DOSBOX_X_DISK=$disk VORLAN_DOSBOX_X_FOLDER=$mounted timeout -s KILL 1800 \
      node "$runner" "$image" svga_s3 auto >"$folder-x.log" 2>&1 && break
    [ "$attempt" = 3 ] && { echo "bench: DOSBox-X did not end by itself" >&2; return 1; }
  done
  rm -rf "$out"
  mkdir -p "$out"
  mcopy -i "$image$at" '::/*.TXT' "$out/"
  for round in $(seq "$count"); do
    for file in IWAD NOCODE; do
      tag=${file:0:1}$round
      echo "$file - $(wait_ticks "$out" "${tag}W0") $(first_number "$out/${tag}S1.TXT") $(wait_ticks "$out" "${tag}W1") - -"
    done
  done
  rm -f "$image"
}

# DOSBox's speed tick by tick after the switch (RAMP: thousands of LOOP
# instructions a tick), $rounds rounds: at fixed 3000 cycles, and at
# cycles=auto right after a scan at full speed and after 3 s of DOS idle.
# Prints one line per case: its name, then the medians of the 20 ticks.
dos_ramp_rounds() {
  local folder=$1 round kind lines=()
  for round in $(seq "$rounds"); do lines+=("RAMP RF$round.TXT"); done
  run_dosbox "$folder" "fixed 3000" "${lines[@]}" || return 1
  lines=()
  for round in $(seq "$rounds"); do
    lines+=("SCANTIME scan NOCODE.WAD 0 RS$round.TXT" "RAMP RB$round.TXT" "TICKS RT$round.TXT 55" "RAMP RI$round.TXT")
  done
  run_dosbox "$folder" auto "${lines[@]}" || return 1
  for kind in F B I; do
    local tick line=$kind
    for tick in $(seq 20); do
      line+=" $(for round in $(seq "$rounds"); do awk -v k="$tick" '{ print $k + 0 }' "$folder/R$kind$round.TXT"; done | median)"
    done
    echo "$line"
  done
}

# The table of dos_ramp_rounds' lines, with the tick in which the work of
# a scan of SCAN ticks at fixed 3000 cycles would be done at each speed.
dos_ramp_table() {
  local ramp=$1 scan=$2 kind name
  echo
  echo "DOSBox's speed after the switch at cycles=auto, tick by tick (55 ms): thousands of LOOP instructions"
  echo "run in each tick (RAMP.COM, medians of $rounds rounds; DOSBox takes about a cycle an instruction), and"
  echo "the tick after the switch in which the work of the 28 MiB scan ($scan ticks at fixed 3000 cycles) is done"
  echo "at that speed. DOSBox picks its speed at the switch from the time counted since it last picked one,"
  echo "then each quarter of a second, at most about ten times faster each time:"
  echo
  echo "| DOSBox cycles | ticks 1 to 10 after the switch | ticks 11 to 20 | the 28 MiB scan's work done in tick |"
  echo "|---|---|---|---|"
  for kind in F B I; do
    case $kind in
      F) name="fixed 3000" ;;
      B) name="auto, right after a scan at full speed" ;;
      I) name="auto, after 3 s of DOS idle" ;;
    esac
    echo "$ramp" | awk -v k="$kind" -v n="$name" -v scan="$scan" '
      $1 == "F" { per3000 = $2 }
      $1 == k {
        need = scan * per3000; done = 0; at = k == "F" ? scan : "more than 20"
        for (t = 1; t <= 20 && at == "more than 20"; t++) { done += $(t + 1); if (done >= need) at = t }
        first = ""; second = ""
        for (t = 1; t <= 10; t++) first = first (t > 1 ? " " : "") $(t + 1)
        for (t = 11; t <= 20; t++) second = second (t > 11 ? " " : "") $(t + 1)
        printf "| %s | %s | %s | %s |\n", n, first, second, at
      }'
  done
}

# DOSBox's processor time over 10 s (percent of one core) at cycles=auto
# while a form waits for a key typed on the keyboard: the first form, or
# the second after KEYAFTER typed Enter for the first.
dos_idle_percent() {
  local folder=$1 program=$2 second=$3 config=$1.conf pid before after
  local lines=()
  [ "$second" = yes ] && lines+=("KEYAFTER 0:1C0D")
  lines+=("$program TINY.WAD")
  { printf '@echo off\r\n'; printf '%s\r\n' "${lines[@]}"; } >"$folder/RUN.BAT"
  printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=auto\ncycles=auto\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nc:\nCALL RUN.BAT\nexit\n' \
    "$folder" >"$config"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy dosbox -conf "$config" -noconsole >"$folder.log" 2>&1 &
  pid=$!
  sleep 3
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep 10
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.0f", 100 * t / hz / 10 }'
}

dos_benchmarks() {
  local dos_build=$root/build-dos folder=$work/dosbox baseline pairs_before
  need_package dosbox dosbox
  make -C "$root" dos >/dev/null
  baseline=$(build_dos_baseline)
  pairs_before=$(build_dos_baseline "$dos_pairs_before" pairs-before)
  rm -rf "$folder"
  mkdir -p "$folder"
  "$tools/make_wad" 27 iwad "$folder/IWAD.WAD"
  "$tools/make_wad" 28 iwadnocode "$folder/NOCODE.WAD"
  printf 'PWAD\001\000\000\000\014\000\000\000\014\000\000\000\000\000\000\000E2M4\000\000\000\000' >"$folder/TINY.WAD"
  cp "$dos_build"/VORLAN.COM "$dos_build"/HEAPFORM.COM "$dos_build"/TICKS.COM "$dos_build"/SCANTIME.COM \
     "$dos_build"/RTCHECK.COM "$dos_build"/KEYAFTER.COM "$dos_build"/RAMP.COM "$folder/"
  cp "$baseline/VORLAN.COM" "$folder/VORLAN0.COM"
  cp "$baseline/SCANTIME.COM" "$folder/SCANTIM0.COM"
  cp "$pairs_before/SCANTIME.COM" "$folder/SCANTIM1.COM"
  printf '\033' >"$folder/ESC.IN"
  printf '\r\033' >"$folder/SCAN.IN"   # Enter on the first form (the wait), Esc on the second
  printf 'M\n' >"$folder/MEMCASE.TXT"
  run_dosbox "$folder" "fixed 3000" "HEAPFORM TINY.WAD < ESC.IN" "RTCHECK MEMCASE.TXT MEMORY.TXT"

  local free largest size heap_vorlan heap_form memory held
  read -r free largest <"$folder/HEAP.TXT"
  largest=${largest//$'\r'/}
  # HEAPFORM.COM is VORLAN.COM with a few bytes more of code: its heap
  # starts that much later.
  heap_vorlan=$(hex_symbol "$dos_build/VORLAN.COM.map" __heap_start)
  heap_form=$(hex_symbol "$dos_build/HEAPFORM.COM.map" __heap_start)
  size=$(stat -c %s "$dos_build/VORLAN.COM")
  # LOADFIX leaves the program its segment and 80 KiB: the block, no table.
  memory=$(awk '{ print $2 + 0 }' "$folder/MEMORY.TXT")
  held=$((memory - 64 - 80))

  echo
  echo "## 5. The DOS build (DOSBox $(dosbox -version 2>/dev/null | awk '/version/ { print $3; exit }' | tr -d ,))"
  echo
  echo "| measure | VORLAN.COM | target |"
  echo "|---|---|---|"
  echo "| size of VORLAN.COM (bytes) | $size ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }') KiB) | under 48 KiB |"
  echo "| heap free at the first form, in all (bytes) | $((free + heap_form - heap_vorlan)) | |"
  echo "| heap free at the first form, largest piece (bytes) | $((largest + heap_form - heap_vorlan)) | |"
  echo
  echo "The wait between the forms, Enter on the first form to the second form (VORLAN on the file less VORLAN"
  echo "on a 28-byte WAD), and the scan alone (\`SCANTIME scan\`), on \`make_wad 27 iwad\` (27 MiB of random"
  echo "lumps, the first code 10 MiB in, a directory of 2048 lumps at the end) and \`make_wad 28 iwadnocode\`"
  echo "(the same shape, 28 MiB, no code: read to its end); *today*: the build of $dos_baseline, beside this"
  echo "one in the same DOSBox run, $rounds rounds in turn; BIOS clock ticks (55 ms), medians."
  echo
  echo "| DOSBox cycles | file | today: wait (s) | now: wait (s) | now: scan alone (s) | now: wait / scan | aim | met |"
  echo "|---|---|---|---|---|---|---|---|"
  local cycles measured sieve_lines="" reads_lines="" scan_3000_nocode=""
  for cycles in auto "fixed 3000" "fixed 20000" "DOSBox-X auto" "DOSBox-X auto, disk image"; do
    if [ "${cycles:0:8}" = "DOSBox-X" ]; then
      local where=folder
      [ "$cycles" = "DOSBox-X auto, disk image" ] && where=image
      measured=$(dosbox_x_rounds "$folder" "$where") || return 1
      [ -n "$measured" ] || { echo "| $cycles | - | not installed (tests/dos/dosbox-x/install.sh) | | | | | |"; continue; }
    else
      measured=$(dos_rounds "$folder" "$cycles" "$held") || return 1
    fi
    local file
    for file in IWAD NOCODE; do
      pick() { echo "$measured" | awk -v f="$file" -v k="$1" '$1 == f { print $(k + 1) / 18.2065 }' | median; }
      local wait_today wait_now scan_now aim met limit
      wait_today=$(pick 2); scan_now=$(pick 3); wait_now=$(pick 4)
      case "$cycles/$file" in
        # Right after a run at full speed DOSBox's own speed bounds the wait
        # (the speed table); the aim is the wait a user meets, after a time
        # at the first form (the idle rows).
        auto/*) limit=""; aim="reported: the speed table bounds it" ;;
        "DOSBox-X auto"/*) limit=0.5; aim="wait at most 0.5 s" ;;
        "fixed 3000/IWAD") limit=3.0; aim="wait at most 3.0 s, wait / scan at most 1.05" ;;
        "fixed 3000/NOCODE") limit=9.0; aim="wait at most 9 s, wait / scan at most 1.05" ;;
        "fixed 20000/IWAD") limit=0.8; aim="wait at most 0.8 s" ;;
        *) limit=""; aim="reported" ;;
      esac
      met=""
      if [ -n "$limit" ]; then
        met=$(awk -v w="$wait_now" -v s="$scan_now" -v l="$limit" -v c="$cycles" \
          'BEGIN { ok = w <= l; if (c == "fixed 3000" && w > 1.05 * s) ok = 0; print ok ? "yes" : "no" }')
      fi
      local name=$cycles
      [ "$cycles" = auto ] && name="auto, right after a scan at full speed"
      echo "| $name | $file | $wait_today | $wait_now | $scan_now | $(ratio "$wait_now" "$scan_now") | $aim | $met |"
      if [ "$cycles" = auto ]; then
        local idle_today idle_now
        idle_today=$(pick 7); idle_now=$(pick 8)
        met=$(awk -v w="$idle_now" 'BEGIN { print w <= 0.5 ? "yes" : "no" }')
        echo "| auto, 3 s idle before each run | $file | $idle_today | $idle_now | $scan_now |" \
             "$(ratio "$idle_now" "$scan_now") | wait at most 0.5 s | $met |"
      fi
      # At cycles=auto each scan's speed follows the run before it (see
      # PERFORMANCE.md): only fixed cycles compare the two reads.
      if [ "${cycles:0:5}" = "fixed" ]; then
        local handle
        handle=$(pick 6)
        reads_lines+="| $cycles | $file | $handle | $scan_now | $(ratio "$scan_now" "$handle") |"$'\n'
      fi
      if [ "$cycles/$file" = "fixed 3000/NOCODE" ]; then
        scan_3000_nocode=$(echo "$measured" | awk '$1 == "NOCODE" { print $4 }' | median)
      fi
      if [ "$cycles" = "fixed 3000" ]; then
        local samples pairs before
        samples=$(pick 5); pairs=$scan_now; before=$(pick 9)
        sieve_lines+="| $file | $samples | $before | $pairs | $(ratio "$pairs" "$samples") | $(ratio "$pairs" "$before") |"$'\n'
      fi
    done
  done
  local ramp
  ramp=$(dos_ramp_rounds "$folder") || return 1
  dos_ramp_table "$ramp" "$scan_3000_nocode"
  echo
  echo "The scan alone through the file's handle (the file named with a folder, \`.\\IWAD.WAD\`) and through a"
  echo "file control block (\`IWAD.WAD\`), this build, the same DOSBox run, at fixed cycles (at \`cycles=auto\`"
  echo "DOSBox's speed after the switch follows what ran before, which tells more than the reads):"
  echo
  echo "| DOSBox cycles | file | through the handle (s) | through an FCB (s) | FCB / handle |"
  echo "|---|---|---|---|---|"
  printf '%s' "$reads_lines"
  echo
  echo "The sieve at fixed 3000 cycles, the same 60 KiB reads: *samples*: one byte in four through the"
  echo "256-byte class table (LOADFIX leaves room for the block but not for the pairs' table); *pairs*: two"
  echo "bytes in four through a table of every pair, eight pairs a pass, the table holding only the shapes"
  echo "of a code's bytes; *pairs of $dos_pairs_before*: four pairs a pass, the table holding every pair with"
  echo "an 'E' or an 'M'. Each kept where it is at most 0.90 times what it replaced."
  echo
  echo "| file | samples: scan alone (s) | pairs of $dos_pairs_before: scan alone (s) | pairs: scan alone (s) | pairs / samples | pairs / pairs of $dos_pairs_before |"
  echo "|---|---|---|---|---|---|"
  printf '%s' "$sieve_lines"
  echo
  echo "DOSBox's processor time at cycles=auto over 10 s while a form waits for a key (percent of one host core):"
  echo
  echo "| form | today | now |"
  echo "|---|---|---|"
  echo "| first form | $(dos_idle_percent "$folder" VORLAN0 no) | $(dos_idle_percent "$folder" VORLAN no) |"
  echo "| second form, after the scan | $(dos_idle_percent "$folder" VORLAN0 yes) | $(dos_idle_percent "$folder" VORLAN yes) |"
}
