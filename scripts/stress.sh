#!/usr/bin/env bash
# Runs the tests that drive the real programs (the game, the editor, the widget show, the
# framework's start-up program) again and again while twice as many busy processes as the
# machine has cores load it, as a busy CI machine would, and reports each run.
# Usage: scripts/stress.sh [build-dir] [runs] [ctest args...]
# The tests are those matching KESTRUN_STRESS_TESTS (a ctest -R pattern); the load is
# KESTRUN_STRESS_LOAD busy processes (0: none). Exit status 0 when every run passed.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/ci}
runs=${2:-10}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)
pattern=${KESTRUN_STRESS_TESTS:-_app_|^framework_Startup}
load=${KESTRUN_STRESS_LOAD:-$((2 * $(nproc)))}

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"
kestrun_configure "$build"
kestrun_prepare_prefix "$build"
cmake --build "$build" --parallel

trap 'kestrun_stop_load; kestrun_stop_display' EXIT
kestrun_start_tests "$build"

kestrun_start_load "$load"

logs=$build/stress
mkdir -p "$logs"
failed=0
for ((run = 1; run <= runs; ++run)); do
  start=$(date +%s)
  if kestrun_ctest "$build" -R "$pattern" "$@" >"$logs/run$run.log" 2>&1; then
    result=passed
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  summary=$(grep -E '^[0-9]+% tests passed' "$logs/run$run.log" || echo "no summary")
  echo "run $run of $runs: $result in $(($(date +%s) - start)) s, $summary," \
       "load $(cut -d' ' -f1 /proc/loadavg)"
  grep -E '^\s*[0-9]+ - ' "$logs/run$run.log" | sed 's/^\s*/    /' || true
done
echo "$((runs - failed)) of $runs runs passed ($load busy processes on $(nproc) cores); logs in $logs"
[ "$failed" = 0 ]
