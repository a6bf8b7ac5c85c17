#!/bin/sh
# Installs the second DOS emulator of the tests: DOSBox-X as the npm package
# `emulators` ships it (WebAssembly, run by Node), at one exact version, into
# tests/dos/dosbox-x/node_modules/ (ignored by git). Does nothing, and needs
# no network, when that version is there already. Needs Debian's nodejs and
# npm; on failure says what is missing in one line and exits non-zero.
set -u
PACKAGE=emulators
VERSION=8.4.2
HERE=$(cd "$(dirname "$0")" && pwd)
INSTALLED=$HERE/node_modules/$PACKAGE/package.json

installed_version() {
  [ -f "$INSTALLED" ] && node -e 'process.stdout.write(require(process.argv[1]).version)' "$INSTALLED" 2>/dev/null
}

# The line of npm's log that tells why it failed: the first error line that
# is more than a code ("npm error code E404", "npm ERR! errno ...") or the
# pointer to npm's own debug log; else the log's last line.
NpmReason() {
  reason=$(sed -n -E '/^npm (error|ERR!) +(code|errno|syscall|path|dest|signal|command|cwd)( |$)/d
                      /A complete log of this run/d
                      s/^npm (error|ERR!) +//p' "$1" | grep -v '^[[:space:]]*$' | head -n 1)
  [ -n "$reason" ] || reason=$(grep -v '^[[:space:]]*$' "$1" | tail -n 1)
  printf '%s' "${reason:-npm printed nothing}"
}

for tool in node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "dosbox-x: $tool not found: install the Debian packages nodejs and npm" >&2
    exit 1
  fi
done
[ "$(installed_version)" = "$VERSION" ] && exit 0
echo "dosbox-x: installing $PACKAGE@$VERSION from the npm registry into $HERE/node_modules"
# npm's errors stay in the log, and the line that tells why is shown.
if ! npm install --prefix "$HERE" --no-save --no-package-lock --no-audit --no-fund --loglevel=error \
     "$PACKAGE@$VERSION" >"$HERE/install.log" 2>&1; then
  echo "dosbox-x: npm could not install $PACKAGE@$VERSION: $(NpmReason "$HERE/install.log") (npm's words in $HERE/install.log)" >&2
  exit 1
fi
if [ "$(installed_version)" != "$VERSION" ]; then
  echo "dosbox-x: $PACKAGE@$VERSION is not in $HERE/node_modules after npm install" >&2
  exit 1
fi
rm -f "$HERE/install.log"
