#!/bin/sh
# The build's check that every users' table of exit codes lists the codes
# of common/exit_codes.h, run on copies of the header and the pages with one
# thing changed each: it must pass on the tree as it is, and otherwise stop
# naming the code and the table.
#   tests/pages/exit_code_tables_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
# name | file changed | sed expression | exit | what the output must name
while IFS='|' read -r name file edit code expected; do
  [ -n "$name" ] || continue
  cp "$source/common/exit_codes.h" "$source/launcher/usage_unix.cpp" "$source/launcher/usage_dos.cpp" \
     "$source/launcher/vorlan.1" "$source/dos/VORLAN.TXT" "$source/README.md" "$scratch/"
  file=$(echo $file)
  [ "$file" = none ] || sed -i "$edit" "$scratch/$file"
  output=$(cmake -DHEADER="$scratch/exit_codes.h" -DUNIX_USAGE="$scratch/usage_unix.cpp" \
                 -DDOS_USAGE="$scratch/usage_dos.cpp" -DMAN="$scratch/vorlan.1" -DDOS="$scratch/VORLAN.TXT" \
                 -DREADME="$scratch/README.md" -DSTAMP="$scratch/stamp" \
                 -P "$source/common/exit_code_tables.cmake" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && ok=0 || ok=1
  [ "$ok" = 0 ] && output=$(cat "$scratch/stamp")
  expected=$(printf '%s' "$expected" | sed "s|SCRATCH|$scratch|g")
  if [ "$ok" != "$code" ] || ! printf '%s\n' "$output" | grep -qF -- "$expected"; then
    echo "FAIL $name: exit $status, expected $code and: $expected"
    printf '%s\n' "$output" | sed 's/^/     | /'
    failed=1
  fi
done <<'CASES'
the tree as it is       |none          |                                  |0|lists those of SCRATCH/exit_codes.h: 0 1 2 3 4 5 128 8 9 130
a row lost in README    |README.md     |/^. 5 . an unknown/d              |1|5 (kUnknownOption) is missing from SCRATCH/README.md
an entry lost in usage  |usage_unix.cpp|s/5 an unknown option, //        |1|5 (kUnknownOption) is missing from SCRATCH/usage_unix.cpp
a code the man makes up |vorlan.1      |s/^\.B 5$/.B 6/                   |1|SCRATCH/vorlan.1 lists 6, which SCRATCH/exit_codes.h does not name
a DOS code on the host  |vorlan.1      |s/^\.B 4$/.B 9/                   |1|SCRATCH/vorlan.1 lists 9 (kOldProcessor), which that home never gives
a new code for DOS      |exit_codes.h  |$a constexpr int kNew = 7;  // told: dos|1|7 (kNew) is missing from SCRATCH/VORLAN.TXT
a code made of another  |exit_codes.h  |s/kEndedBySignal + 2/kEndedBySignal + 3/|1|131 (kBreak) is missing from SCRATCH/usage_dos.cpp
CASES
[ "$failed" = 0 ] || exit 1
echo "every exit-code-table case passed"
