#!/usr/bin/env bash
# sdk_faults.sh CELLBLOCK: the whole autoplay with the ad and analytics SDKs failing on every call
# wins every level with the same hash as a run with working SDKs (nothing waits for an ad), and
# each refused call leaves exactly one error line of the facades' form, with no other error.
set -u
bin=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
summary='^autoplay: ([0-9]+) of ([0-9]+) levels won, .* hash ([0-9a-f]{16})$'

plain=$("$bin" --headless --autoplay 2>/dev/null | tail -n 1)
[[ $plain =~ $summary ]] || { echo "the plain run ended with: $plain" >&2; exit 1; }
plainHash=${BASH_REMATCH[3]}

faulty=$("$bin" --headless --autoplay --sdk-faults --data-dir "$dir/data" 2>"$dir/stderr"); got=$?
printf '%s\n' "$faulty"
[ "$got" -eq 0 ] || { echo "exit $got with failing SDKs" >&2; tail -n 20 "$dir/stderr" >&2; exit 1; }
last=$(tail -n 1 <<<"$faulty")
[[ $last =~ $summary ]] || { echo "last line not a summary: $last" >&2; exit 1; }
[ "${BASH_REMATCH[1]}" = 10 ] && [ "${BASH_REMATCH[2]}" = 10 ] || { echo "not 10 of 10 won" >&2; exit 1; }
[ "${BASH_REMATCH[3]}" = "$plainHash" ] || { echo "failing SDKs changed the run: $plainHash became ${BASH_REMATCH[3]}" >&2; exit 1; }

log=$dir/data/cellblock.log
errors=$(grep -c '^\[error\] ' "$log")
ads=$(grep -cE '^\[error\] ad SDK failure \(switched on\): [a-z-]+( [^ ]+)?$' "$log")
analytics=$(grep -cE '^\[error\] Analytics: Error in Analytics: cb::AnalyticsSdkError: analytics SDK failure \(switched on\): [A-Za-z0-9_]+$' "$log")
refusedAds=$(sed -nE 's/^\[info\] ads: the failure switch refused ([0-9]+) calls$/\1/p' "$log")
refusedEvents=$(sed -nE 's/^\[info\] analytics: the failure switch refused ([0-9]+) events$/\1/p' "$log")
echo "error lines: $ads ads, $analytics analytics, $errors in all; refused: ${refusedAds:-?} ad calls, ${refusedEvents:-?} events"
[ "$ads" -gt 0 ] && [ "$analytics" -gt 0 ] || { echo "both SDKs should have been called" >&2; exit 1; }
if [ "$errors" -ne $((ads + analytics)) ]; then
  echo "error lines other than the SDKs' failures:" >&2
  grep '^\[error\] ' "$log" | grep -vE 'ad SDK failure|Analytics: Error in Analytics' | head >&2
  exit 1
fi
[ "$ads" = "${refusedAds:-}" ] || { echo "$ads ad error lines for ${refusedAds:-no} refused calls" >&2; exit 1; }
[ "$analytics" = "${refusedEvents:-}" ] || { echo "$analytics analytics error lines for ${refusedEvents:-no} refused events" >&2; exit 1; }
# The game asks for ads as screens open, a few times a level; a retry every frame would be thousands.
[ "$ads" -le 300 ] || { echo "$ads ad failures: the game keeps asking" >&2; exit 1; }
