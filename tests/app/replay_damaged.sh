#!/usr/bin/env bash
# replay_damaged.sh CELLBLOCK: damaged replay files, each refused with exit 2 and one line on
# standard error naming the file's line at fault, before any game runs.
set -u
bin=$1
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
ok=$'cellblock-replay 1\nstart level 1\n0 dt 0.0166\n'
end=$'9 end\n'
fails=0
# line at fault | a word of its message | the whole file. Past the header each file is a good one
# with one line damaged, so only that line can be the one refused.
rows=(
  "1|empty|"
  "1|not a replay|not a replay"$'\n'
  "1|version 2|cellblock-replay 2"$'\nstart level 1\n0 dt 0.0166\n5 end\n'
  "1|version|cellblock-replay one"$'\nstart level 1\n0 dt 0.0166\n5 end\n'
  "2|start|cellblock-replay 1"$'\nstart level 11\n0 dt 0.0166\n5 end\n'
  "2|start|cellblock-replay 1"$'\nbegin\n0 dt 0.0166\n5 end\n'
  "3|duration|cellblock-replay 1"$'\nstart menu\n0 click Play Button\n5 end\n'
  "4|frame number|$ok"$'x click Play Button\n'"$end"
  "4|frame number|$ok"$'-3 click Play Button\n'"$end"
  "5|comes after|$ok"$'8 click Play Button\n7 click Play Button\n'"$end"
  "5|comes after|$ok"$'8 click Play Button\n7 end\n'
  "4|duration|$ok"$'3 dt 0\n'"$end"
  "4|duration|$ok"$'3 dt nan\n'"$end"
  "4|unknown|$ok"$'3 jump\n'"$end"
  "4|names|$ok"$'3 click\n'"$end"
  "4|X Y|$ok"$'3 press 10 Joy\n'"$end"
  "4|X Y|$ok"$'3 press 1e9 0 Joy\n'"$end"
  "4|from -1 to 1|$ok"$'3 control GameManager_KW3.jeep.CarController.steer 1.5\n'"$end"
  "4|from 0 to 1|$ok"$'3 control GameManager_KW3.jeep.CarController.throttle -0.1\n'"$end"
  "4|not a control|$ok"$'3 control GameManager_KW3.jeep.CarController.maxSpeed 90\n'"$end"
  "4|not a control|$ok"$'3 control GameManager_KW3.jeep.position 0\n'"$end"
  "4|from -1 to 1|$ok"$'3 control GameManager_KW3.jeep.CarController.steer\n'"$end"
  "4|nothing after|$ok"$'3 end extra\n'
  "5|after the end|$ok"$'3 end\n4 click Play Button\n'
  "3|stops before|$ok"
)
for r in "${rows[@]}"; do
  want=${r%%|*}; rest=${r#*|}; word=${rest%%|*}; file=${rest#*|}
  printf '%s' "$file" >"$dir/bad.replay"
  err=$("$bin" --headless --replay "$dir/bad.replay" 2>&1 >/dev/null); got=$?
  n=$(printf '%s' "$err" | grep -c '')
  if [ "$got" -ne 2 ] || [ "$n" -ne 1 ] || [[ $err != *": line $want: "*"$word"* ]]; then
    echo "FAIL (exit $got, $n lines, wanted line $want, \"$word\"): $(printf '%q' "$file")"; echo "  $err"; fails=1
  else
    echo "ok: $err"
  fi
done
# A folder or a missing file: one line, exit 2.
for f in "$dir" "$dir/missing.replay"; do
  err=$("$bin" --headless --replay "$f" 2>&1 >/dev/null); got=$?
  if [ "$got" -ne 2 ] || [ "$(printf '%s' "$err" | grep -c '')" -ne 1 ]; then
    echo "FAIL (exit $got) for $f: $err"; fails=1
  else
    echo "ok: $err"
  fi
done
# A replay whose named button is not on screen at its frame stops with one line, exit 2.
printf 'cellblock-replay 1\nstart level 1\n0 dt 0.0166\n2 click No Such Button\n9 end\n' >"$dir/gone.replay"
err=$("$bin" --headless --replay "$dir/gone.replay" 2>&1 >/dev/null); got=$?
if [ "$got" -ne 2 ] || [ "$(printf '%s' "$err" | grep -c '')" -ne 1 ] || [[ $err != *"frame 2: "* ]]; then
  echo "FAIL (exit $got) for a missing button: $err"; fails=1
else
  echo "ok: $err"
fi
exit $fails
