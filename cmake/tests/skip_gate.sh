#!/bin/sh
# The gate on skipped cases, as every test program runs: through wine-run.sh. In CI (CI set)
# a skipped case fails the run and is named; locally it passes, and the case is kept for
# scripts/test.sh's summary; a local run whose every case skipped is reported as skipped.
# Usage: skip_gate.sh WINE-RUN PROGRAM
run=$1
program=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/skip-gate.XXXXXX")
trap 'rm -rf "$work"' EXIT
export KESTRUN_SKIP_RECORDS="$work/skips" KESTRUN_TEST_NAME=build_SkipGate.case
failed=0

# check NAME CI FILTER WANT WORDS [RECORD]: runs the cases of FILTER with CI (- unset), and
# expects the exit code WANT (fail: any but 0 and 77), WORDS in the output and the record
# RECORD kept (none: no record).
check() {
  name=$1 ci=$2 filter=$3 want=$4 words=$5 record=${6:-none}
  rm -rf "$KESTRUN_SKIP_RECORDS"
  if [ "$ci" = - ]; then
    out=$(env -u CI "$run" "$program" --gtest_color=no --gtest_filter="$filter" 2>&1)
  else
    out=$(env CI="$ci" "$run" "$program" --gtest_color=no --gtest_filter="$filter" 2>&1)
  fi
  rc=$?
  kept=$(cat "$KESTRUN_SKIP_RECORDS"/skipped.* 2>/dev/null)
  problem=
  case $want in
    fail) [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] || problem="exit code $rc, wanted a failure" ;;
    *) [ "$rc" -eq "$want" ] || problem="exit code $rc, wanted $want" ;;
  esac
  case $out in *"$words"*) ;; *) problem="$problem; the output lacks: $words" ;; esac
  if [ "$record" = none ]; then
    [ -z "$kept" ] || problem="$problem; a record was kept: $kept"
  else
    [ "$kept" = "$record" ] || problem="$problem; the record kept is '$kept', wanted '$record'"
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: ${problem#; }"
    echo "$out" | sed 's/^/    /'
    failed=$((failed + 1))
  else
    echo "ok: $name"
  fi
}

tab=$(printf '\t')
check "in CI a case skipped for a missing tool fails, naming the tool" \
  true SkipGate.SkipsForAMissingTool fail \
  "missing in CI (CI=true runs every case): kestrun-absent-tool is not installed"
check "CI=1 is CI too" 1 SkipGate.Runs:SkipGate.SkipsForAMissingTool fail \
  "kestrun-absent-tool is not installed"
check "in CI a plain skip fails too, named by the runner" true SkipGate.Runs:SkipGate.SkipsPlainly \
  fail "SkipGate.SkipsPlainly: a plain skip"
check "locally a skip passes, kept for the summary" - SkipGate.Runs:SkipGate.SkipsForAMissingTool 0 \
  "[  SKIPPED ] SkipGate.SkipsForAMissingTool" \
  "build_SkipGate.case${tab}SkipGate.SkipsForAMissingTool: kestrun-absent-tool is not installed"
check "CI=false is a local run" false SkipGate.Runs:SkipGate.SkipsPlainly 0 "[  PASSED  ] 1 test" \
  "build_SkipGate.case${tab}SkipGate.SkipsPlainly: a plain skip"
check "locally a run whose every case skipped is reported as skipped" - \
  SkipGate.SkipsForAMissingTool:SkipGate.SkipsPlainly 77 "every case skipped: the test did not run" \
  "build_SkipGate.case${tab}SkipGate.SkipsForAMissingTool: kestrun-absent-tool is not installed
build_SkipGate.case${tab}SkipGate.SkipsPlainly: a plain skip"
check "in CI a run without skips passes and keeps nothing" true SkipGate.Runs 0 "[  PASSED  ] 1 test"

if [ "$failed" -ne 0 ]; then
  echo "$failed of the gate's checks failed"
  exit 1
fi
echo "every check of the gate passed"
