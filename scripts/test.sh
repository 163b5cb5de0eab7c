#!/usr/bin/env bash
# Builds everything and runs all tests under Wine and Xvfb, side by side: each test that
# logs to the debug window or uses the display runs in a test slot of its own (a Wine
# prefix with its own wineserver and its own Xvfb, see scripts/env.sh), handed out by
# CTest's resource allocation; the others run beside them in the build tree's prefix.
# Usage: scripts/test.sh [build-dir] [ctest args...]
# KESTRUN_TEST_SLOTS sets the number of slots, KESTRUN_TEST_JOBS the number of tests at
# once (both default to the number of cores). The last lines say what the run skipped; in
# CI (CI=true) a skip fails it, and a run that executed no test fails anywhere.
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
kestrun_prepare_prefix "$build"
cmake --build "$build" --parallel

trap kestrun_stop_display EXIT
kestrun_start_tests "$build"
kestrun_ctest_summary "$build" "${ctest_args[@]}"
