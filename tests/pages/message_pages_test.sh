#!/bin/sh
# The build's check that every launcher message is in both users' pages,
# run on copies of the sources and pages with one thing changed each: it
# must pass on the tree as it is, and otherwise stop naming the message and
# the page that lacks it.
#   tests/pages/message_pages_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
# name | what is changed | exit | what the output must name
while IFS='|' read -r name change code expected; do
  [ -n "$name" ] || continue
  rm -rf "$scratch/launcher" && mkdir "$scratch/launcher"
  cp "$source"/launcher/*.cpp "$source"/launcher/*.h "$scratch/launcher/"
  cp "$source/launcher/vorlan.1" "$source/dos/VORLAN.TXT" "$scratch/"
  change=$(echo $change)
  case $change in
    man:*) grep -v "${change#man:}" "$source/launcher/vorlan.1" >"$scratch/vorlan.1" ;;
    dos:*) grep -v "${change#dos:}" "$source/dos/VORLAN.TXT" >"$scratch/VORLAN.TXT" ;;
    source:*) printf 'void Refuse() { %s; }\n' "${change#source:}" >"$scratch/launcher/new.cpp" ;;
  esac
  output=$(cmake -DSOURCES="$scratch/launcher" -DMAN="$scratch/vorlan.1" -DDOS="$scratch/VORLAN.TXT" \
                 -DSTAMP="$scratch/stamp" -P "$source/launcher/message_pages.cmake" 2>&1)
  status=$?
  [ "$status" -eq 0 ] && ok=0 || ok=1
  [ "$ok" = 0 ] && output=$(cat "$scratch/stamp")
  expected=$(printf '%s' "$expected" | sed "s|SCRATCH|$scratch|")
  if [ "$ok" != "$code" ] || ! printf '%s\n' "$output" | grep -qF -- "$expected"; then
    echo "FAIL $name: exit $status, expected $code and: $expected"
    printf '%s\n' "$output" | sed 's/^/     | /'
    echo x >>"$scratch/failed"
  fi
done <<'CASES'
the tree as it is     |nothing                                   |0|messages, each in both pages
no refusal in the man |man:Wad Names Can.t Hold                  |1|"Wad Names Can't Hold Blanks, | < > , ; = ? * " Or Control Characters!" (launcher/forms.cpp) is missing from SCRATCH/vorlan.1
no long line on DOS   |dos:LoadWad.bat Line Is                   |1|"%s Line Is %ld Characters: DOS Cuts It At %ld!" (launcher/run.cpp) is missing from SCRATCH/VORLAN.TXT
a new refusal         |source:ShowRefusal("Names Can't Be Long!")|1|"Names Can't Be Long!" (launcher/new.cpp) is missing from SCRATCH/vorlan.1
CASES
if [ -f "$scratch/failed" ]; then
  echo "$(wc -l <"$scratch/failed") of the message-page cases failed"
  exit 1
fi
echo "every message-page case passed"
