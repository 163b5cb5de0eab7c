#!/usr/bin/env bash
# Makes the zip a Windows player unpacks and plays: Kestrun-<version>-win64.zip with the
# stripped game, its two plug-ins, the content it loads and ReadMe.txt for players; no
# benchmarks, no test files. It is made in the build tree (build/play, shared with
# scripts/play.sh); with a folder given, it is copied there too.
# Usage: scripts/package.sh [output-folder]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$repo/build/play}
out=${1:-}

bash "$repo/scripts/setup.sh"
source "$repo/scripts/env.sh"

kestrun_configure "$build"
# The game, what it runs with and the zip; not the tests.
cmake --build "$build" --parallel --target kestrun_package

zip=$(ls -t "$build"/Kestrun-*-win64.zip | head -n1)
if [ -n "$out" ]; then
  mkdir -p "$out"
  cp "$zip" "$out/"
  zip=$out/$(basename "$zip")
fi
echo "package: $zip"
