#!/usr/bin/env bash
# Builds everything and runs all tests under Wine, with a private Xvfb screen and a
# persistent wineserver for the run. Usage: scripts/test.sh [build-dir] [ctest args...]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/ci}
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)
ctest_args=("$@")

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"

kestrun_configure "$build"
cmake --build "$build" --parallel

kestrun_start_display
trap kestrun_stop_display EXIT
kestrun_start_wine "$build"

ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "${ctest_args[@]}"
