#!/usr/bin/env bash
# replay_roundtrip.sh CELLBLOCK LEVEL: the bot plays LEVEL with --record; --replay of that file must
# print the same summary line, hash included, and so must the file rewritten in the first version's
# form. A copy with the throttle never pressed must replay to another hash: the file drives the
# replayed run, not the bot.
set -u
bin=$1; level=$2
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
line='^autoplay: [0-9]+ of [0-9]+ levels won, [0-9]+\.[0-9]{2} game seconds, hash [0-9a-f]{16}$'
rec=$("$bin" --headless --autoplay --level "$level" --record "$dir/run.replay" | tail -n 1) \
  || { echo "recording run failed: $rec" >&2; exit 1; }
[[ $rec =~ $line ]] || { echo "recording run's last line not in its form: $rec" >&2; exit 1; }
head -n 1 "$dir/run.replay" | grep -qx 'cellblock-replay 2' || { echo "no version header" >&2; exit 1; }
rep=$("$bin" --headless --replay "$dir/run.replay" | tail -n 1) || { echo "replay failed: $rep" >&2; exit 1; }
echo "recorded: $rec"; echo "replayed: $rep"
[ "$rec" = "$rep" ] || { echo "the replay's summary differs from the recorded run's" >&2; exit 1; }
# The same run in the first version's form (no "played by" line, no prefs) still reads and replays.
{ echo 'cellblock-replay 1'; sed -n 2p "$dir/run.replay"; sed -n '4,$p' "$dir/run.replay" | grep -v '^pref '; } >"$dir/v1.replay"
old=$("$bin" --headless --replay "$dir/v1.replay" | tail -n 1) || { echo "version 1 replay failed: $old" >&2; exit 1; }
[ "$old" = "$rec" ] || { echo "the version 1 replay's summary differs: $old" >&2; exit 1; }
grep -q 'throttle 1$\|upSlider.value 1$' "$dir/run.replay" || { echo "no throttle in the recording" >&2; exit 1; }
sed -e 's/throttle 1$/throttle 0/' -e 's/upSlider.value 1$/upSlider.value 0.5/' "$dir/run.replay" >"$dir/idle.replay"
# It drifts off the recorded run: another hash, or the replay stops where a button it names is
# not on screen (one line, exit 2). Never the recorded summary.
"$bin" --headless --replay "$dir/idle.replay" >"$dir/out" 2>"$dir/err"; got=$?
idle=$(tail -n 1 "$dir/out")
echo "idle:     $idle $(cat "$dir/err")"
case $got in
  0|1) [[ $idle =~ $line ]] || { echo "the idle replay's last line not in its form: $idle" >&2; exit 1; }
       [ "${idle##* }" != "${rec##* }" ] || { echo "a replay without throttle gave the recorded hash" >&2; exit 1; } ;;
  2) [ "$(grep -c '' "$dir/err")" -eq 1 ] || { echo "the idle replay stopped without its one line" >&2; exit 1; } ;;
  *) echo "the idle replay ended with status $got" >&2; exit 1 ;;
esac
