#!/usr/bin/env bash
# Builds the game and starts it under Wine on this machine's screen (or a private Xvfb
# screen when there is none). Usage: scripts/play.sh [game arguments...]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$repo/build/play}

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"

kestrun_configure "$build"
kestrun_prepare_prefix "$build"
# Only the game and what it runs with (plug-ins, content), not the tests.
cmake --build "$build" --parallel --target kestrun

game=$build/dist/Kestrun.exe
kestrun_start_display reuse
trap kestrun_stop_display EXIT
kestrun_start_wine "$build"
cd "$(dirname "$game")"
wine "$game" "$@"
