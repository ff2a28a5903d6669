#!/usr/bin/env bash
# window_libraries.sh CELLBLOCK: a headless run loads no windowing library (nor the window module),
# from start to exit; a windowed run on SDL's offscreen driver loads them through the module, so
# the check below does see them when they are there.
bin=$1
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
window_libs='/(cellblock-window\.so|lib(SDL2[-_]|epoxy|X11|Xext|xcb|wayland|pulse|asound|GL|EGL|GLES|gbm|drm|freetype|harfbuzz|decor|xkbcommon)[^/]*)$'
loaded() { sed -n "s/^ *[0-9]*:[[:space:]]*calling init: //p" "$1"; }

LD_DEBUG=libs "$bin" --headless --frames 120 --data-dir "$dir/h" >/dev/null 2>"$dir/headless" \
  || { cat "$dir/headless" >&2; echo "the headless run failed" >&2; exit 1; }
if loaded "$dir/headless" | grep -E "$window_libs"; then echo "a headless run loaded the libraries above" >&2; exit 1; fi
loaded "$dir/headless" | grep -q 'libjpeg' || { echo "no library list from LD_DEBUG" >&2; exit 1; }

ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LD_DEBUG=libs \
  "$bin" --frames 2 --data-dir "$dir/w" >/dev/null 2>"$dir/windowed" \
  || { grep -v 'calling\|find library\|search\|trying' "$dir/windowed" >&2; echo "the windowed run failed" >&2; exit 1; }
for lib in cellblock-window.so libSDL2-2.0 libepoxy; do
  loaded "$dir/windowed" | grep -q "/$lib" || { echo "a windowed run did not load $lib" >&2; exit 1; }
done
exit 0
