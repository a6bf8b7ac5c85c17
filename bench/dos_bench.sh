# The DOS build's figures, sourced by bench/run.sh (BENCH_ONLY=dos runs only
# these): VORLAN.COM's size, the heap free at its first form, and in one
# DOSBox run per speed (fixed cycles 3000, where DOSBox users meet the
# program, and 20000) the wait between the forms on an IWAD-like file of
# 27 MiB whose first code is 10 MiB in: the scan alone and the whole wait
# from Enter to the second form, beside a bare read loop and a loop that
# touches every byte, over the same 10 MiB. Every time comes from the BIOS
# clock inside DOSBox (18.2 ticks a second); the rounds run in turn, and a
# figure is the median of the rounds.

# Runs the batch lines in a headless DOSBox at fixed cycles on the folder;
# 900 s at most.
run_dosbox() {
  local folder=$1 cycles=$2 config=$1.conf
  shift 2
  { printf '@echo off\r\n'; printf '%s\r\n' "$@"; } >"$folder/RUN.BAT"
  printf '[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=auto\ncycles=fixed %s\n[mixer]\nnosound=true\n[autoexec]\nmount c "%s"\nc:\nCALL RUN.BAT\nexit\n' \
    "$cycles" "$folder" >"$config"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 900 dosbox -conf "$config" -noconsole \
    >"$folder.log" 2>&1 || { echo "bench: DOSBox did not end by itself" >&2; return 1; }
}

hex_symbol() { printf '%d\n' "$(grep -m1 -E "^ +0x[0-9a-f]+ +$2 = " "$1" | awk '{ print $1 }')"; }

# The first number of a file of DOSBox's folder (SCANTIME's ticks, TICKS's count).
first_number() { awk 'NR == 1 { print $1 + 0 }' "$1"; }

# One DOSBox run at the cycles: prints one line per round, the ticks of
# "read touch scan wait" (the wait: VORLAN on the IWAD-like file less
# VORLAN on a tiny WAD, each from Enter to Esc on the second form).
dos_rounds() {
  local folder=$1 cycles=$2 round lines=()
  local bytes=$((10 << 20))
  for round in $(seq "$rounds"); do
    lines+=("SCANTIME read IWAD.WAD $bytes R$round.TXT" "SCANTIME touch IWAD.WAD $bytes T$round.TXT"
            "SCANTIME scan IWAD.WAD 0 S$round.TXT"
            "TICKS A$round.TXT" "VORLAN IWAD.WAD < SCAN.IN" "TICKS B$round.TXT"
            "VORLAN TINY.WAD < SCAN.IN" "TICKS C$round.TXT")
  done
  run_dosbox "$folder" "$cycles" "${lines[@]}"
  local a b c
  for round in $(seq "$rounds"); do
    a=$(first_number "$folder/A$round.TXT"); b=$(first_number "$folder/B$round.TXT"); c=$(first_number "$folder/C$round.TXT")
    echo "$(first_number "$folder/R$round.TXT") $(first_number "$folder/T$round.TXT") $(first_number "$folder/S$round.TXT") $(((b - a) - (c - b)))"
  done
}

dos_benchmarks() {
  local dos_build=$root/build-dos folder=$work/dosbox
  need_package dosbox dosbox
  make -C "$root" dos >/dev/null
  rm -rf "$folder"
  mkdir -p "$folder"
  "$tools/make_wad" 27 iwad "$folder/IWAD.WAD"
  printf 'PWAD\001\000\000\000\014\000\000\000\014\000\000\000\000\000\000\000E2M4\000\000\000\000' >"$folder/TINY.WAD"
  cp "$dos_build"/VORLAN.COM "$dos_build"/HEAPFORM.COM "$dos_build"/TICKS.COM "$dos_build"/SCANTIME.COM "$folder/"
  printf '\033' >"$folder/ESC.IN"
  printf '\r\033' >"$folder/SCAN.IN"   # Enter on the first form (the wait), Esc on the second
  run_dosbox "$folder" 3000 "HEAPFORM TINY.WAD < ESC.IN"

  local free largest size heap_vorlan heap_form
  read -r free largest <"$folder/HEAP.TXT"
  largest=${largest//$'\r'/}
  # HEAPFORM.COM is VORLAN.COM with a few bytes more of code: its heap
  # starts that much later.
  heap_vorlan=$(hex_symbol "$dos_build/VORLAN.COM.map" __heap_start)
  heap_form=$(hex_symbol "$dos_build/HEAPFORM.COM.map" __heap_start)
  size=$(stat -c %s "$dos_build/VORLAN.COM")

  echo
  echo "## 5. The DOS build (DOSBox $(dosbox -version 2>/dev/null | awk '/version/ { print $3; exit }' | tr -d ,))"
  echo
  echo "| measure | VORLAN.COM | target |"
  echo "|---|---|---|"
  echo "| size of VORLAN.COM (bytes) | $size ($(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1024 }') KiB) | under 48 KiB |"
  echo "| heap free at the first form, in all (bytes) | $((free + heap_form - heap_vorlan)) | |"
  echo "| heap free at the first form, largest piece (bytes) | $((largest + heap_form - heap_vorlan)) | |"
  echo
  echo "The wait between the forms on a generated IWAD-like file (\`make_wad 27 iwad\`: 27 MiB of random lumps,"
  echo "the first code 10 MiB in, a directory of 2048 lumps at the end), one DOSBox run per speed, $rounds rounds"
  echo "in turn; BIOS clock ticks (55 ms), medians. *read*: INT 21h AH=3Fh in 8 KiB blocks over the first"
  echo "10 MiB (\`SCANTIME read\`); *touch*: the same loop adding up every byte (\`SCANTIME touch\`); *scan*: the"
  echo "level scan alone, to the code (\`SCANTIME scan\`); *wait*: VORLAN from Enter on the first form to the"
  echo "second form (the scan and the maps row's reads), less the same run on a 28-byte WAD."
  echo
  echo "| cycles | read (s) | touch (s) | scan (s) | wait (s) | scan / read | wait / scan | touch / read |"
  echo "|---|---|---|---|---|---|---|---|"
  local cycles
  for cycles in 3000 20000; do
    local measured read touch scan wait
    measured=$(dos_rounds "$folder" "$cycles")
    pick() { echo "$measured" | awk -v k="$1" '{ print $k / 18.2065 }' | median; }
    read=$(pick 1); touch=$(pick 2); scan=$(pick 3); wait=$(pick 4)
    echo "| $cycles | $read | $touch | $scan | $wait | $(ratio "$scan" "$read") | $(ratio "$wait" "$scan") | $(ratio "$touch" "$read") |"
  done
}
