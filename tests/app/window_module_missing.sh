#!/usr/bin/env bash
# window_module_missing.sh CELLBLOCK: a copy of the program without its window module still runs
# headless; asked for a window, it stops with one line naming --headless (status 1) before it
# takes the data folder, and so it does when the module is damaged.
bin=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
ln "$bin" "$dir/cellblock" 2>/dev/null || cp "$bin" "$dir/cellblock"
"$dir/cellblock" --headless --frames 30 --data-dir "$dir/h" >/dev/null 2>&1 || { echo "headless needs the module" >&2; exit 1; }

expect_refusal() {
  rm -rf "$dir/data"
  err=$(SDL_VIDEODRIVER=offscreen "$dir/cellblock" --frames 2 --data-dir "$dir/data" 2>&1 >/dev/null); got=$?
  lines=$(grep -c '^cellblock:' <<<"$err")
  if [ "$got" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q -- '--headless' <<<"$err" || ! grep -q 'window module' <<<"$err"; then
    printf '%s\n' "$err" >&2; echo "$1: exit $got, $lines lines" >&2; exit 1
  fi
  [ ! -e "$dir/data/prefs.db" ] || { echo "$1: took the data folder" >&2; exit 1; }
}
expect_refusal "no module"
printf 'not a module\n' >"$dir/cellblock-window.so"
expect_refusal "a damaged module"
exit 0
