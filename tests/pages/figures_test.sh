#!/bin/sh
# The build's check that the figures the pages state are the sources' own,
# run on copies of the pages and sources with one thing changed each: it
# must pass on the tree as it is, and otherwise stop naming the page, the
# figure and the source.
#   tests/pages/figures_test.sh SOURCE_DIR
set -u
source=$1
check=$source/tests/pages/figures_in_pages.cmake
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# name | file changed | sed expression | exit | what the output must name
while IFS='|' read -r name file edit code expected; do
  [ -n "$name" ] || continue
  rm -rf "$scratch/tree"
  for kept in $(grep -v '^#' "$check" | grep -oE '(PAGE|SOURCE) [^ )]+' | cut -d' ' -f2 | sort -u); do
    mkdir -p "$scratch/tree/$(dirname "$kept")"
    cp "$source/$kept" "$scratch/tree/$kept"
  done
  file=$(echo $file)
  [ "$file" = - ] || sed -i -E "$edit" "$scratch/tree/$file"
  output=$(cmake -DROOT="$scratch/tree" -DSTAMP="$scratch/stamp" -P "$check" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && ok=0 || ok=1
  [ "$ok" = 0 ] && output=$(cat "$scratch/stamp")
  if [ "$ok" != "$code" ] || ! printf '%s\n' "$output" | tr -s ' \n' ' ' | grep -qF -- "$expected"; then
    echo "FAIL $name: exit $status, expected $code and: $expected"
    printf '%s\n' "$output" | sed 's/^/     | /'
    echo x >>"$scratch/failed"
  fi
done <<'CASES'
the tree as it is     |-                      |                                       |0|figures, each as the sources hold it
a longer name field   |launcher/record.h      |s/kNameBufferBytes = 51;/kNameBufferBytes = 65;/|1|README.md says 50 where launcher/record.h holds 64
a smaller host block  |launcher/CMakeLists.txt|s/set\(VORLAN_SCAN_BLOCK_BYTES 524288\)/set(VORLAN_SCAN_BLOCK_BYTES 262144)/|1|HACKING.md says 512 where launcher/CMakeLists.txt holds 256
another emulator      |tests/dos/dosbox-x/install.sh|s/^VERSION=.*/VERSION=9.0.0/    |1|HACKING.md says 8.4.2 where tests/dos/dosbox-x/install.sh holds 9.0.0
a page reworded       |README.md              |s/stayed silent for/was silent for/    |1|README.md no longer says "stayed silent for ([0-9]+) ms"
a source reworded     |console/unix/terminal.h|s/kEscDelayMs = /kEscDelayMilliseconds = /|1|console/unix/terminal.h does not hold "kEscDelayMs = ([0-9]+)" once
CASES
if [ -f "$scratch/failed" ]; then
  echo "$(wc -l <"$scratch/failed") of the page-figure cases failed"
  exit 1
fi
echo "every page-figure case passed"
