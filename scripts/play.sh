#!/usr/bin/env bash
# Builds the game and starts it under Wine on this machine's screen (or a private Xvfb
# screen when there is none). Usage: scripts/play.sh [game arguments...]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$repo/build/play}

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"

kestrun_configure "$build"
cmake --build "$build" --parallel

game=$build/dist/Kestrun.exe
if [ ! -f "$game" ]; then
  echo "play: the build has no game executable yet ($game)"
  exit 0
fi
kestrun_start_display reuse
trap kestrun_stop_display EXIT
kestrun_start_wine "$build"
cd "$(dirname "$game")"
wine "$game" "$@"
