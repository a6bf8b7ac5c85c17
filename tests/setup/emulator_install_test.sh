#!/bin/sh
# The second DOS emulator's install where npm fails: npm's own words are
# kept in install.log and the one line says why, for each kind of failure
# and both spellings of npm's error lines. The script runs from a copy, with
# stand-ins for node and npm, so nothing is fetched and the tree's own
# emulator is not touched.
#   tests/setup/emulator_install_test.sh SOURCE_DIR
set -u
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tools=$scratch/tools
mkdir "$tools" "$scratch/dosbox-x"
cp "$source/tests/dos/dosbox-x/install.sh" "$scratch/dosbox-x/"
printf '#!/bin/sh\nexit 1\n' >"$tools/node"
# npm prints the file NPM_SAYS and fails.
printf '#!/bin/sh\ncat "$NPM_SAYS"\nexit 1\n' >"$tools/npm"
chmod +x "$tools/node" "$tools/npm"

# A case: its name and the reason to be shown; npm's output comes on standard input.
Case() {
  name=$1 reason=$2
  cat >"$scratch/says"
  errors=$(PATH="$tools:$PATH" NPM_SAYS="$scratch/says" sh "$scratch/dosbox-x/install.sh" 2>&1 >/dev/null)
  status=$?
  expected="dosbox-x: npm could not install emulators@8.4.2: $reason (npm's words in $scratch/dosbox-x/install.log)"
  if [ "$status" -eq 0 ] || [ "$errors" != "$expected" ] || ! cmp -s "$scratch/says" "$scratch/dosbox-x/install.log"; then
    echo "FAIL $name: exit $status, said:"
    printf '%s\n' "$errors" | sed 's/^/  | /'
    echo "  expected: $expected"
    echo "  install.log:"
    sed 's/^/  | /' "$scratch/dosbox-x/install.log" 2>/dev/null
    echo x >>"$scratch/failed"
  fi
}

Case "no registry within reach" "network request to https://registry.npmjs.org/emulators failed, reason: getaddrinfo ENOTFOUND registry.npmjs.org" <<'SAYS'
npm error code ENOTFOUND
npm error syscall getaddrinfo
npm error errno ENOTFOUND
npm error network request to https://registry.npmjs.org/emulators failed, reason: getaddrinfo ENOTFOUND registry.npmjs.org
npm error network This is a problem related to network connectivity.
npm error A complete log of this run can be found in: /root/.npm/_logs/debug-0.log
SAYS
Case "older npm's spelling" "404 Not Found - GET https://registry.npmjs.org/emulators - Not found" <<'SAYS'
npm ERR! code E404
npm ERR! 404 Not Found - GET https://registry.npmjs.org/emulators - Not found
npm ERR! 404
npm ERR! A complete log of this run can be found in:
npm ERR!     /root/.npm/_logs/debug-0.log
SAYS
Case "a refused connection" "FetchError: request to http://127.0.0.1:9/emulators failed, reason: connect ECONNREFUSED 127.0.0.1:9" <<'SAYS'
npm error code ECONNREFUSED
npm error syscall connect
npm error errno ECONNREFUSED
npm error FetchError: request to http://127.0.0.1:9/emulators failed, reason: connect ECONNREFUSED 127.0.0.1:9
npm error     at ClientRequest.<anonymous> (index.js:130:14)
npm error A complete log of this run can be found in: /root/.npm/_logs/debug-0.log
SAYS
Case "no error line" "Killed" <<'SAYS'
Killed
SAYS

if [ -f "$scratch/failed" ]; then exit 1; fi
echo "every failed install kept npm's words and said why"
