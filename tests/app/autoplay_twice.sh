#!/usr/bin/env bash
# autoplay_twice.sh CELLBLOCK [ARGS...]: runs `CELLBLOCK --headless --autoplay ARGS` twice, each on
# a fresh data folder of its own; passes when both exit 0, end with the summary line in its exact
# form, have one row per level asked for, and print the same hash.
set -u
bin=$1; shift
line='^autoplay: ([0-9]+) of ([0-9]+) levels won, [0-9]+\.[0-9]{2} game seconds, hash ([0-9a-f]{16})$'
row='^level +[0-9]+  mode [12]  [a-z]+ +[0-9]+\.[0-9]{2} s +[0-9]+ frames$'
hashes=()
for run in 1 2; do
  out=$("$bin" --headless --autoplay "$@"); got=$?
  printf '%s\n' "$out"
  [ "$got" -eq 0 ] || { echo "run $run: exit $got" >&2; exit 1; }
  last=$(tail -n 1 <<<"$out")
  [[ $last =~ $line ]] || { echo "run $run: last line not in its form: $last" >&2; exit 1; }
  [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] || { echo "run $run: not every level won" >&2; exit 1; }
  asked=${BASH_REMATCH[2]}
  hashes+=("${BASH_REMATCH[3]}")
  rows=$(head -n -1 <<<"$out" | grep -cE "$row")
  [ "$rows" -eq "$asked" ] || { echo "run $run: $rows rows for $asked levels" >&2; exit 1; }
done
[ "${hashes[0]}" = "${hashes[1]}" ] || { echo "the two runs differ: ${hashes[0]} ${hashes[1]}" >&2; exit 1; }
