#!/bin/sh
# The manual page as a reader and the linters expect it: mandoc -Tlint
# finds nothing to say (style included), .TH carries a date, and the
# sections come in the usual order.
#   tests/pages/manual_page_test.sh SOURCE_DIR
set -u
page=$1/launcher/vorlan.1
failed=0

lint=$(mandoc -Tlint -Wstyle "$page" 2>&1) || failed=1
if [ -n "$lint" ] || [ "$failed" = 1 ]; then
  echo "FAIL: mandoc -Tlint on $page:"
  printf '%s\n' "$lint" | sed 's/^/     | /'
  failed=1
fi

grep -Eq '^\.TH VORLAN 1 [0-9]{4}-[0-9]{2}-[0-9]{2} ' "$page" || {
  echo "FAIL: .TH names no date: $(grep '^\.TH' "$page")"
  failed=1
}

sections=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page" | tr '\n' '|')
expected="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|DIAGNOSTICS|EXAMPLES|SEE ALSO|"
[ "$sections" = "$expected" ] || {
  echo "FAIL: sections $sections, not $expected"
  failed=1
}
grep -q '^\.BR dosbox (1)' "$page" || { echo "FAIL: SEE ALSO names no dosbox(1)"; failed=1; }

[ "$failed" = 0 ] || exit 1
echo "the manual page is lint-clean, dated and in order"
