#!/usr/bin/env bash
# replay_damaged.sh CELLBLOCK: damaged replay files, each refused with exit 2 and one short line
# of plain text on standard error naming the file's line at fault, before any game runs; and a
# recording cut short, which plays up to its last whole line.
set -u
bin=$1
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
ok=$'cellblock-replay 1\nstart level 1\n0 dt 0.0166\n'
end=$'9 end\n'
hand=$'cellblock-replay 2\nstart level 1\nplayed by hand\n'
hand2="$hand"$'0 dt 0.0166\n'
fails=0
# line at fault | a word of its message | the whole file. Past the header each file is a good one
# with one line damaged, so only that line can be the one refused.
rows=(
  "1|empty|"
  "1|not a replay|not a replay"$'\n'
  "1|version 3;|cellblock-replay 3"$'\nstart level 1\nplayed by hand\n0 dt 0.0166\n5 end\n'
  "1|version 0;|cellblock-replay 0"$'\nstart level 1\nplayed by hand\n0 dt 0.0166\n5 end\n'
  "1|version 1.5;|cellblock-replay 1.5"$'\nstart level 1\n0 dt 0.0166\n5 end\n'
  "1|version -1;|cellblock-replay -1"$'\nstart level 1\n0 dt 0.0166\n5 end\n'
  "1|version 2.0;|cellblock-replay 2.0"$'\nstart level 1\nplayed by hand\n0 dt 0.0166\n5 end\n'
  "1|version 1e0;|cellblock-replay 1e0"$'\nstart level 1\n0 dt 0.0166\n5 end\n'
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
  "3|stops before its first input|cellblock-replay 1"$'\nstart level 1\n'
  "4|past the longest run|$ok"$'999999999999999 end\n'
  "4|past the longest run|$ok"$'5184001 click Play Button\n'"$end"
  "4|a line of 5008 bytes|$ok"$'3 click '"$(printf '%05000d' 0 | tr 0 x)"$'\n'"$end"
  "4|(3000 bytes)|$ok"$'3 '"$(printf '%03000d' 0 | tr 0 w)"$'\n'"$end"
  "4|unknown input \"\\x1b[2J\\x07\\xc2\\x9b\"|$ok"$'3 \x1b[2J\x07\xc2\x9b\n'"$end"
  "4|\"\\x1b]0;x\\x07\" is not a control|$ok"$'3 control \x1b]0;x\x07 1\n'"$end"
  "1004|more than 1000 pref lines|$hand$(for k in $(seq 1001); do echo "pref int K$k 1"; done)"$'\n0 dt 0.0166\n'"$end"
  "4|unknown|$ok"$'3 move 1 2 Joy\n'"$end"
  "4|unknown|$ok"$'3 keys wasd=0,1\n'"$end"
  "3|who played|cellblock-replay 2"$'\nstart level 1\nplayed by cat\n0 dt 0.0166\n5 end\n'
  "2|who played|cellblock-replay 2"$'\nstart menu\n'
  "4|32 bits|$hand"$'pref int LevelLock 1e10\n0 dt 0.0166\n'"$end"
  "4|xHH|$hand"$'pref text GameId a\\q\n0 dt 0.0166\n'"$end"
  "4|key without spaces|$hand"$'pref long LevelLock 3\n0 dt 0.0166\n'"$end"
  "5|before the first input|$hand2"$'pref int LevelLock 3\n'"$end"
  "5|from -1 to 1, whole|$hand2"$'5 keys wasd=0.5,1\n'"$end"
  "5|from 0 to 1|$hand2"$'5 keys throttle=2\n'"$end"
  "5|NAME=VALUE|$hand2"$'5 keys jump=1\n'"$end"
  "5|twice|$hand2"$'5 keys brake=1 brake=0\n'"$end"
  "5|X Y|$hand2"$'5 move 10 Joy\n'"$end"
  "5|played by hand|cellblock-replay 2"$'\nstart level 1\nplayed by bot\n0 dt 0.0166\n5 keys brake=1\n'"$end"
)
for r in "${rows[@]}"; do
  want=${r%%|*}; rest=${r#*|}; word=${rest%%|*}; file=${rest#*|}
  printf '%s' "$file" >"$dir/bad.replay"
  err=$("$bin" --headless --replay "$dir/bad.replay" 2>&1 >/dev/null); got=$?
  n=$(printf '%s' "$err" | grep -c '')
  # Whatever the file holds, the refusal is short and plain: no control or non-ASCII byte.
  if [ "$got" -ne 2 ] || [ "$n" -ne 1 ] || [[ $err != *": line $want: "*"$word"* ]] || [ ${#err} -gt 300 ] ||
     LC_ALL=C grep -q '[^ -~]' <<<"$err"; then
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
# A pointer line naming nothing on screen stops the replay at its frame, the bot's and a player's.
for head in $'cellblock-replay 1\nstart level 1\n' $'cellblock-replay 2\nstart level 1\nplayed by hand\n'; do
  printf '%s0 dt 0.0166\n2 click No Such Button\n9 end\n' "$head" >"$dir/gone.replay"
  err=$("$bin" --headless --replay "$dir/gone.replay" 2>&1 >/dev/null); got=$?
  if [ "$got" -ne 2 ] || [ "$(printf '%s' "$err" | grep -c '')" -ne 1 ] || [[ $err != *"frame 2: "* ]]; then
    echo "FAIL (exit $got) for a missing button: $err"; fails=1
  else
    echo "ok: $err"
  fi
done
# A recording cut short (a crash mid-line, or before the end line) plays up to its last whole line,
# with one line naming the line where it stopped: the same run as the file cut there with its end.
whole=$'cellblock-replay 2\nstart level 1\nplayed by hand\npref int ConsentAd 1\n0 dt 0.0166\n30 keys wasd=0,1\n'
printf '%s31 end\n' "$whole" >"$dir/whole.replay"
want=$("$bin" --headless --replay "$dir/whole.replay") || { echo "FAIL: the whole file did not replay: $want"; fails=1; }
# what follows the whole lines | the line named | frames played
for r in "60 ke|7|31" "|7|31" "60 keys"$'\n'"|8|61"; do
  tail=${r%%|*}; rest=${r#*|}; line=${rest%%|*}; frames=${rest#*|}
  printf '%s%s' "$whole" "$tail" >"$dir/cut.replay"
  "$bin" --headless --replay "$dir/cut.replay" >"$dir/out" 2>"$dir/err"; got=$?
  played=$(<"$dir/out") err=$(<"$dir/err")
  if [ "$got" -ne 0 ] || [ "$(grep -c '' <<<"$err")" -ne 1 ] || [[ $err != *": line $line: the file stops before its \"end\" line"* ]] ||
     [[ $played != *", $frames frames, hash "* ]] || { [ "$frames" = 31 ] && [ "$played" != "$want" ]; }; then
    echo "FAIL (exit $got) for a file cut at $(printf '%q' "$tail"): $err"; echo "  played: $played"; echo "  whole:  $want"; fails=1
  else
    echo "ok: $err"
  fi
done
exit $fails
