#!/usr/bin/env bash
# check_layers_test.sh CHECKER SRC: the layering check passes a copy of SRC and fails the same
# copy with one upward include planted, naming the file and line; one row per kind of include.
set -u
checker=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# row: a file under src/ (made if missing), the include line planted at its top, the exit wanted.
row() {
  local file=$1 include=$2 want=$3
  rm -rf "$work/src"
  cp -r "$src" "$work/src"
  mkdir -p "$(dirname "$work/src/$file")"
  { echo "$include"; cat "$work/src/$file" 2>/dev/null; } >"$work/src/$file.new"
  mv "$work/src/$file.new" "$work/src/$file"
  local out got
  out=$("$checker" "$work/src" 2>&1)
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $file with '$include': exit $got, wanted $want"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  elif [ "$want" -ne 0 ] && ! grep -qF "src/$file:1: includes" <<<"$out"; then
    echo "FAIL: $file with '$include': the offence does not name src/$file:1"
    printf '%s\n' "$out"
    failures=$((failures + 1))
  fi
}

row platform/core/engine.cpp '#include "scenes/scene_list.hpp"' 1
row platform/core/engine.cpp '#include "app/game.hpp"' 1
row platform/physics/collider.cpp '#include "levelflow/game_manager_kw3.hpp"' 1
row platform/physics/collider.cpp '#include "../../services/plexo_ads.hpp"' 1   # climbs out of its folder
row platform/ui/canvas.cpp '#  include <startup/game_id.hpp>' 1
row platform/core/stray.hpp '#include "vehicles/jeep.hpp"' 0                   # no such file: a library header
row frontend/tweening.cpp '#include "scenes/scene_ui.hpp"' 1
row services/plexo_ads.cpp '#include "app/options.hpp"' 1
row vehicles/jeep.cpp '#include "scenes/scene_list.hpp"' 1                     # a game folder still to come
row scenes/menu_scene.cpp '#include "app/run.hpp"' 1
row scenes/menu_scene.cpp '#include "levelflow/progress_keys.hpp"' 0
row frontend/tweening.cpp '#include "levelflow/progress_keys.hpp"' 0
row app/run.cpp '#include "scenes/scene_list.hpp"' 0
row platform/core/engine.cpp '#include "scene.hpp"' 0                          # beside the file

[ "$failures" -eq 0 ] && echo "check-layers: every planted row as expected"
exit $((failures > 0))
