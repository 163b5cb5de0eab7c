#!/usr/bin/env bash
# The memory soaks of the real game, outside the tests: 600 window resizes with the console
# open; a level played and restarted for some minutes; and a player's whole round again and
# again (the menu, play, R, N, the options, the editor, the closing screen, a resize and an
# Alt+Enter pair a minute) played on the players' zip unpacked. The game's private memory is
# read all along and judged by the slope of the least-squares line through every reading
# (kB per resize, kB per minute), printed with the readings; the whole round also reads what
# the game's heaps hold, by a probe it loads into the game, and gives its slopes after the
# warm-up. A figure under Wine moves by tens of megabytes for reasons outside the game, so
# this is a measurement, not a CI gate.
# Usage: scripts/soak.sh [build-dir] [gtest filter]
# KESTRUN_SOAK_MINUTES sets the minutes of play and of the whole round (3 each);
# KESTRUN_SOAK_WARMUP_MINUTES the minutes of warm-up left out of the round's slopes (2);
# KESTRUN_SOAK_MIX the parts of the round (menu,play,restart,next,options,editor,closing,
# resize,altenter: all); KESTRUN_SOAK_WINDOW_MINUTES the minutes between the window's resize
# and Alt+Enter pairs (1; 0: every round); KESTRUN_SOAK_LOAD busy processes load the machine meanwhile (0:
# none); KESTRUN_SOAK_RESIZE_SLOPE_KB, KESTRUN_SOAK_PLAY_SLOPE_KB and
# KESTRUN_SOAK_MIX_SLOPE_KB the slopes that fail (128 kB per resize, half of the font page a
# reset once left behind, and 4096 kB per minute each).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/ci}
filter=${2:-Soak.*}
mkdir -p "$build"
build=$(cd "$build" && pwd)
load=${KESTRUN_SOAK_LOAD:-0}

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"
kestrun_configure "$build"
kestrun_prepare_prefix "$build"
cmake --build "$build" --parallel 6 --target game_app_Soak kestrun_package

# The game as a player has it: the zip unpacked afresh.
zip=$(ls -t "$build"/Kestrun-*-win64.zip | head -n1)
game=$build/soak/game
rm -rf "$game"
mkdir -p "$game"
unzip -q "$zip" -d "$game"
export KESTRUN_SOAK_GAME="Z:${game//\//\\}"

trap 'kestrun_stop_load; kestrun_stop_display' EXIT
kestrun_start_display
kestrun_start_wine "$build"
kestrun_start_load "$load"

cd "$build/game/tests/app"
"$build/wine-run.sh" ./game_app_Soak.exe --gtest_color=no --gtest_filter="$filter"
