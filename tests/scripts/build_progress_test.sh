#!/usr/bin/env bash
# build_progress_test.sh FILTER: an up-to-date build says nothing; one with work shows its steps
# counting up to the last; what the build reports beside its steps (an error) passes through.
set -u
filter=$1
failures=0
fail() {
  echo "FAIL: $1"
  printf '%s\n' "$2"
  failures=$((failures + 1))
}

out=$(printf '[0/2] Re-checking globbed directories...\nninja: no work to do.\n' | "$filter" 2>&1)
[ -z "$out" ] || fail "an up-to-date build is not quiet" "$out"

out=$({ echo "[0/2] Re-checking globbed directories..."
        for i in $(seq 1 40); do echo "[$i/40] Building CXX object src/part$i.o"; done; } | "$filter" 2>&1)
lines=$(grep -c '^building: [0-9]* of 40 steps$' <<<"$out")
[ "$lines" -ge 5 ] && [ "$lines" -le 11 ] || fail "wanted 5 to 11 progress lines, got $lines" "$out"
grep -qx 'building: 40 of 40 steps' <<<"$out" || fail "the last step is not shown" "$out"
! grep -q 'Building CXX\|Re-checking' <<<"$out" || fail "the steps' own lines are shown" "$out"

out=$(printf '[1/3] Building CXX object a.o\nFAILED: a.o\na.cpp:1: error: bad\n' | "$filter" 2>&1)
grep -qx 'a.cpp:1: error: bad' <<<"$out" || fail "the error is not passed on" "$out"

[ "$failures" -eq 0 ] && echo "build progress: all cases pass"
[ "$failures" -eq 0 ]
