# The DOS build's figures, sourced by bench/run.sh (BENCH_ONLY=dos runs only
# these): VORLAN.COM's size, the heap free at its first form, and in one
# DOSBox run the scan of an 8 MiB WAD beside COPY of the same file to NUL.
# Times come from the BIOS clock inside DOSBox (TICKS.COM, 18.2 ticks a
# second), medians of the rounds.

# Runs the batch lines in a headless DOSBox on the folder; 300 s at most.
run_dosbox() {
  local folder=$1 config=$1.conf
  shift
  { printf '@echo off\r\n'; printf '%s\r\n' "$@"; } >"$folder/RUN.BAT"
  printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=auto\ncycles=max\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nc:\nCALL RUN.BAT\nexit\n' \
    "$folder" >"$config"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 300 dosbox -conf "$config" -noconsole \
    >"$folder.log" 2>&1 || { echo "bench: DOSBox did not end by itself" >&2; return 1; }
}


hex_symbol() { printf '%d\n' "$(grep -m1 -E "^ +0x[0-9a-f]+ +$2 = " "$1" | awk '{ print $1 }')"; }

dos_benchmarks() {
  local dos_build=$root/build-dos folder=$work/dosbox wad
  need_package dosbox dosbox
  make -C "$root" dos >/dev/null
  rm -rf "$folder"
  mkdir -p "$folder"
  wad=$folder/BIG.WAD
  "$tools/make_wad" 8 random "$wad"
  printf 'PWAD\001\000\000\000\014\000\000\000\014\000\000\000\000\000\000\000E2M4\000\000\000\000' >"$folder/TINY.WAD"
  cp "$dos_build"/VORLAN.COM "$dos_build"/HEAPFORM.COM "$dos_build"/TICKS.COM "$folder/"
  printf '\033' >"$folder/ESC.IN"
  printf '\r\033' >"$folder/SCAN.IN"   # Enter on the first form (the scan), Esc on the second
  local lines=("HEAPFORM TINY.WAD < ESC.IN") round
  for round in $(seq "$rounds"); do
    lines+=("TICKS A$round.TXT" "VORLAN BIG.WAD < SCAN.IN" "TICKS B$round.TXT"
            "VORLAN TINY.WAD < SCAN.IN" "TICKS C$round.TXT")
    # COPY is the shell's own, far below a tick: ten of them are timed.
    for _ in 1 2 3 4 5 6 7 8 9 10; do lines+=("COPY BIG.WAD NUL > NUL"); done
    lines+=("TICKS D$round.TXT" "COPY BIG.WAD COPY.WAD > NUL" "TICKS E$round.TXT")
  done
  run_dosbox "$folder" "${lines[@]}"

  local scans=() copies=() files=() a b c d e
  for round in $(seq "$rounds"); do
    read -r a <"$folder/A$round.TXT"; read -r b <"$folder/B$round.TXT"
    read -r c <"$folder/C$round.TXT"; read -r d <"$folder/D$round.TXT"; read -r e <"$folder/E$round.TXT"
    # The scan: the run on the 8 MiB WAD less the same run on a tiny one.
    scans+=("$(awk -v a="${a//$'\r'/}" -v b="${b//$'\r'/}" -v c="${c//$'\r'/}" 'BEGIN { print ((b - a) - (c - b)) / 18.2065 }')")
    copies+=("$(awk -v c="${c//$'\r'/}" -v d="${d//$'\r'/}" 'BEGIN { print (d - c) / 18.2065 / 10 }')")
    files+=("$(awk -v d="${d//$'\r'/}" -v e="${e//$'\r'/}" 'BEGIN { print (e - d) / 18.2065 }')")
  done
  local scan copy to_file free largest size heap_vorlan heap_form
  scan=$(printf '%s\n' "${scans[@]}" | median)
  copy=$(printf '%s\n' "${copies[@]}" | median)
  to_file=$(printf '%s\n' "${files[@]}" | median)
  read -r free largest <"$folder/HEAP.TXT"
  largest=${largest//$'\r'/}
  # HEAPFORM.COM is VORLAN.COM with a few bytes more of code: its heap
  # starts that much later.
  heap_vorlan=$(hex_symbol "$dos_build/VORLAN.COM.map" __heap_start)
  heap_form=$(hex_symbol "$dos_build/HEAPFORM.COM.map" __heap_start)
  size=$(stat -c %s "$dos_build/VORLAN.COM")

  echo
  echo "## 5. The DOS build (DOSBox $(dosbox -version 2>/dev/null | awk '/version/ { print $3; exit }' | tr -d ,), cycles=max)"
  echo
  echo "| measure | VORLAN.COM | target |"
  echo "|---|---|---|"
  echo "| size of VORLAN.COM (bytes) | $size ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }') KiB) | under 48 KiB |"
  echo "| heap free at the first form, in all (bytes) | $((free + heap_form - heap_vorlan)) | |"
  echo "| heap free at the first form, largest piece (bytes) | $((largest + heap_form - heap_vorlan)) | |"
  echo
  echo "In one DOSBox run, $rounds rounds in turn; the scan is VORLAN on an 8 MiB WAD (its level code in the"
  echo "last four bytes) less the same run on a 28-byte WAD; BIOS clock ticks, 55 ms each, medians."
  echo
  echo "| 8 MiB WAD | seconds | scan / COPY |"
  echo "|---|---|---|"
  # A time below the clock's tick is only known to be below it.
  local copy_shown=$copy copy_ratio file_shown=$to_file file_ratio
  copy_ratio=$(ratio "$scan" "$copy")
  file_ratio=$(ratio "$scan" "$to_file")
  if [ "$copy" = 0 ]; then copy_shown="< 0.0055"; copy_ratio="> $(ratio "$scan" 0.0055)"; fi
  if [ "$to_file" = 0 ]; then file_shown="< 0.055"; file_ratio="> $(ratio "$scan" 0.055)"; fi
  echo "| \`COPY BIG.WAD NUL\` (ten timed together) | $copy_shown | |"
  echo "| \`COPY BIG.WAD COPY.WAD\` (into a file) | $file_shown | |"
  echo "| the level scan | $scan | $copy_ratio (beside the copy into a file: $file_ratio) |"
  echo
  echo "The scan reads $(awk -v s="$scan" 'BEGIN { if (s > 0) printf "%.1f", 8 / s; else print "-" }') MiB/s in DOSBox."
}
