#!/usr/bin/env bash
# expect_exit.sh CODE COMMAND...: passes when COMMAND exits with CODE. A script expected to fail
# must also name the failing line, so a runner that exits 1 without saying why does not pass.
want=$1; shift
out=$("$@" 2>&1); got=$?
printf '%s\n' "$out"
if [ "$got" -ne "$want" ]; then echo "expected exit $want, got $got" >&2; exit 1; fi
if [ "$want" -ne 0 ] && ! grep -qE '^line [0-9]+: ' <<<"$out"; then
  echo "exit $got as expected, but no failing line was named" >&2; exit 1
fi
if ! grep -qE '^[0-9]+ passed, [0-9]+ failed$' <<<"$out"; then
  echo "no closing 'N passed, N failed' line" >&2; exit 1
fi
