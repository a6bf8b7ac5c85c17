#!/bin/sh
# The tests that run programs in a real terminal, run as a caller with each
# kind of locale would run them, the environment cleared but for PATH and
# HOME: no locale at all (a fresh system's root login), C, C.UTF-8 and a
# Latin-1 one (made here with localedef, so none need be installed). Each
# test sets the locale its program needs; none may depend on the caller's.
#   tests/setup/locale_test.sh TEST_PROGRAM...
set -u
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

locales=$scratch/locales
mkdir "$locales"
if ! localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" >"$scratch/localedef.log" 2>&1; then
  echo "FAIL: localedef could not make a Latin-1 locale (the Debian package locales):"
  sed 's/^/  | /' "$scratch/localedef.log"
  exit 1
fi

# name | the caller's locale settings
rows='
no locale set |
LANG=C        |LANG=C
LC_ALL=C      |LC_ALL=C
C.UTF-8       |LANG=C.UTF-8
Latin-1       |LOCPATH='"$locales"' LANG=en_US.ISO-8859-1
Latin-1 LC_ALL|LOCPATH='"$locales"' LC_ALL=en_US.ISO-8859-1
'

# The rows run side by side, each program of a row in turn.
row=0
while IFS='|' read -r name settings; do
  [ -n "$name" ] || continue
  row=$((row + 1))
  (
    for program do
      # The settings are words of the form NAME=VALUE, split at blanks.
      # shellcheck disable=SC2086
      if ! env -i PATH="$PATH" HOME="$HOME" $settings "$program" >"$scratch/row$row.log" 2>&1; then
        {
          echo "FAIL $(echo $name): $(basename "$program")"
          grep -E '^\[  FAILED  \]|Failure|Expected|Which is|actual' "$scratch/row$row.log" | head -40 | sed 's/^/  | /'
        } >"$scratch/failed$row"
        break
      fi
    done
  ) &
done <<ROWS
$rows
ROWS
wait

if ls "$scratch"/failed* >/dev/null 2>&1; then
  cat "$scratch"/failed*
  exit 1
fi
echo "the terminal tests passed in every caller's locale"
