#!/usr/bin/env bash
# expect_exit.sh CODE SCRIPT COMMAND...: runs COMMAND (which runs SCRIPT) and passes when it exits
# with CODE and reports exactly what SCRIPT says it should. A script that must fail (CODE 1) or is
# malformed (CODE 2) states, in its header, every line the runner reports and the closing line:
#   # failing lines: 3 6 7
#   # summary: 1 passed, 3 failed
# so an expectation that wrongly passes, or a report on the wrong line, turns the test red. A
# passing script reports no line, and its closing line counts each of its expect lines as passed.
want=$1 script=$2
shift 2
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
got=$?
cat "$out"
cat "$err" >&2
bad() { echo "$script: $*" >&2; exit 1; }

[ "$got" -eq "$want" ] || bad "expected exit $want, got $got"
reported=$(sed -nE 's/^line ([0-9]+): .*/\1/p' "$out" | paste -sd' ')
if [ "$want" -eq 0 ]; then
  [ -z "$reported" ] || bad "a passing script reported lines $reported"
  summary="$(grep -cE '^[[:space:]]*expect' "$script") passed, 0 failed"
else
  lines=$(sed -nE 's/^# failing lines:(.*)$/\1/p' "$script" | xargs)
  summary=$(sed -nE 's/^# summary: *(.*[^ ]) *$/\1/p' "$script")
  [ -n "$lines" ] && [ -n "$summary" ] || bad "states no '# failing lines: N ...' and '# summary: N passed, N failed'"
  [ "$reported" = "$lines" ] || bad "reported lines '$reported', expected '$lines'"
  malformed=$(sed -nE 's/^line ([0-9]+): malformed: .*/\1/p' "$out" | paste -sd' ')
  if [ "$want" -eq 2 ]; then
    [ "$malformed" = "${lines##* }" ] || bad "expected line ${lines##* } (the last) to be the malformed one, got '$malformed'"
  else
    [ -z "$malformed" ] || bad "line $malformed is malformed in a script expected only to fail"
  fi
fi
last=$(tail -n 1 "$out")
[ "$last" = "$summary" ] || bad "closing line '$last', expected '$summary'"
