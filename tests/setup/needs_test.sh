#!/bin/sh
# The check steps of `make run` and `make test` on machines that lack
# packages: stand-ins for dpkg-query, apt-get, sudo and id on a PATH that
# holds nothing else but the few tools the steps use, so that the machine's
# own packages, sudo and user play no part. Each case says which packages
# dpkg reports missing, who runs the step, and what the package tools
# must have been asked (in order, ';' between calls; '-' for none).
#   tests/setup/needs_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tools=$scratch/tools
mkdir "$tools"
for tool in sh make awk grep dirname cat; do
  ln -s "$(command -v "$tool")" "$tools/$tool"
done
log=$scratch/log

# dpkg-query: every package of the list as installed, but those in MISSING;
# those in HELD installed and held (apt-mark hold); PROVIDED is
# "package:name" of one installed package that provides a name.
cat >"$tools/dpkg-query" <<STANDIN
#!/bin/sh
awk '!/^[ \t]*(#|\$)/ { print \$2 }' "$source/setup/packages.txt" | while read -r package; do
  case " \$MISSING " in *" \$package "*) continue ;; esac
  case " \$HELD " in *" \$package "*) echo "hi |\$package|" ;; *) echo "ii |\$package|" ;; esac
done
[ -z "\$PROVIDED" ] || echo "ii |\${PROVIDED%%:*}|foo, \${PROVIDED#*:} (= 1.0)"
STANDIN
cat >"$tools/apt-get" <<STANDIN
#!/bin/sh
echo "uid=\$(id -u) apt-get \$*" >>"$log"
STANDIN
cat >"$tools/sudo" <<STANDIN
#!/bin/sh
echo "sudo \$*" >>"$log"
FAKE_UID=0 exec "\$@"
STANDIN
cat >"$tools/id" <<STANDIN
#!/bin/sh
echo "\$FAKE_UID"
STANDIN
cat >"$scratch/emulator" <<STANDIN
#!/bin/sh
echo emulator >>"$log"
[ -z "\$EMULATOR_FAILS" ] || { echo "dosbox-x: npm could not install emulators" >&2; exit 1; }
STANDIN
chmod +x "$tools"/dpkg-query "$tools"/apt-get "$tools"/sudo "$tools"/id "$scratch/emulator"

failures=0
# name | make target | uid | sudo there | missing | provided | held | exit | package tools asked
cases='
root, make run         |setup-run |0   |no  |libncurses-dev dosbox |           |          |0|uid=0 apt-get update -q;uid=0 apt-get install -y -q libncurses-dev
root, make test        |setup-test|0   |no  |libncurses-dev dosbox |           |          |0|uid=0 apt-get update -q;uid=0 apt-get install -y -q libncurses-dev dosbox;emulator
user with sudo         |setup-test|1000|yes |tmux npm              |           |          |0|sudo apt-get update -q;uid=0 apt-get update -q;sudo apt-get install -y -q tmux npm;uid=0 apt-get install -y -q tmux npm;emulator
user without sudo      |setup-run |1000|no  |cmake                 |           |          |1|-
everything there       |setup-test|1000|no  |                      |           |          |0|emulator
provided by another    |setup-test|0   |no  |npm                   |nodejs:npm |          |0|emulator
held at its version    |setup-run |1000|no  |                      |           |cmake g++ |0|-
'
printf '%s\n' "$cases" | while IFS='|' read -r name target uid sudo missing provided held code expected; do
  [ -n "$name" ] || continue
  rm -f "$log" "$tools/sudo.off"
  [ "$(echo $sudo)" = yes ] || mv "$tools/sudo" "$tools/sudo.off"
  output=$(cd "$source" && PATH=$tools FAKE_UID=$(echo $uid) MISSING=$missing PROVIDED=$(echo $provided) HELD=$held \
           make --no-print-directory -s "$(echo $target)" EMULATOR_SETUP="$scratch/emulator" 2>&1)
  status=$?
  [ -f "$tools/sudo.off" ] && mv "$tools/sudo.off" "$tools/sudo"
  asked=$(if [ -f "$log" ]; then awk '{ printf "%s%s", (NR > 1 ? ";" : ""), $0 }' "$log"; else echo -; fi)
  [ "$status" -eq 0 ] && ok=0 || ok=1
  if [ "$ok" != "$code" ] || [ "$asked" != "$expected" ]; then
    echo "FAIL $name: exit $status, asked: $asked"
    echo "     expected exit $code, asked: $expected"
    echo "$output" | sed 's/^/     | /'
    echo x >>"$scratch/failed"
  fi
  # Where nothing can install, the one line gives the command to type.
  if [ "$code" = 1 ] && ! printf '%s\n' "$output" | grep -q "type: apt-get update && apt-get install -y $(echo $missing)\$"; then
    echo "FAIL $name: no line with the command to type:"
    echo "$output" | sed 's/^/     | /'
    echo x >>"$scratch/failed"
  fi
done

# An emulator that cannot be installed (no registry within reach) stops
# nothing: its line and the skip are said, and the check step succeeds.
rm -f "$log"
output=$(cd "$source" && PATH=$tools FAKE_UID=1000 MISSING= PROVIDED= HELD= EMULATOR_FAILS=1 \
         make --no-print-directory -s setup-test EMULATOR_SETUP="$scratch/emulator" 2>&1)
status=$?
if [ "$status" -ne 0 ] || ! printf '%s\n' "$output" | grep -q "the DOSBox-X tests will be skipped"; then
  echo "FAIL emulator not installed: exit $status"
  echo "$output" | sed 's/^/     | /'
  echo x >>"$scratch/failed"
fi

# Without Debian's package tools: one line naming what is missing, and no
# install. The tools' folder has no cmake and no g++.
mv "$tools/dpkg-query" "$tools/apt-get" "$scratch/"
rm -f "$log"
output=$(cd "$source" && PATH=$tools make --no-print-directory -s setup-run 2>&1)
status=$?
lines=$(printf '%s\n' "$output" | grep -c '^vorlan:')
if [ "$status" -eq 0 ] || [ "$lines" != 1 ] || [ -f "$log" ] ||
   ! printf '%s\n' "$output" | grep -q '^vorlan: missing.*: cmake, g++'; then
  echo "FAIL another system: exit $status"
  echo "$output" | sed 's/^/     | /'
  echo x >>"$scratch/failed"
fi

if [ -f "$scratch/failed" ]; then
  echo "$(wc -l <"$scratch/failed") of the check-step cases failed"
  exit 1
fi
echo "every check-step case passed"
