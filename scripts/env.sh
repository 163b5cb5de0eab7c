# Shared shell functions of the play and test scripts: configure, Xvfb, Wine, test slots.
# shellcheck shell=bash

kestrun_configure() {
  local build=$1
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
  fi
}

# Starts a private Xvfb (24-bit screen) on a free display number and prints the number;
# its process id goes to the file named by $1.
kestrun_new_xvfb() {
  # Xvfb picks a free display number itself and writes it to the pipe.
  local fifo n
  fifo=$(mktemp -u /tmp/kestrun-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  echo $! >"$1"
  read -r n <"$fifo"
  rm -f "$fifo"
  echo "$n"
}

# Starts a private Xvfb on a free display number; with "reuse", an existing DISPLAY is
# kept instead.
kestrun_start_display() {
  if [ "${1:-}" = reuse ] && [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  local pidfile n
  pidfile=$(mktemp /tmp/kestrun-xvfb-pid.XXXXXX)
  n=$(kestrun_new_xvfb "$pidfile")
  KESTRUN_XVFB_PID=$(cat "$pidfile")
  rm -f "$pidfile"
  export DISPLAY=":$n"
}

kestrun_stop_display() {
  kestrun_stop_slots
  if [ -n "${KESTRUN_WINEPREFIX:-}" ]; then
    WINEPREFIX=$KESTRUN_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${KESTRUN_XVFB_PID:-}" ]; then
    kill "$KESTRUN_XVFB_PID" 2>/dev/null || true
    wait "$KESTRUN_XVFB_PID" 2>/dev/null || true
  fi
}

# What the build tree's prefix is made with; a change makes it prepared again.
KESTRUN_PREFIX_VERSION="$(wine --version 2>/dev/null), crash dialog off"

kestrun_wine_env() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
}

# Creates the build tree's Wine prefix once, with the debugger's crash dialog off (a test
# that crashes fails at once with its backtrace instead of waiting for the time-out).
# A prefix without the version mark (made by another Wine, or cut short while Wine made
# it) is made afresh. Leaves no wineserver running (one left from an earlier run is ended),
# so the prefix can be copied. The scripts call it before building: the build runs its
# content tools under Wine.
kestrun_prepare_prefix() {
  local build=$1
  export KESTRUN_WINEPREFIX=$build/wineprefix
  kestrun_wine_env "$KESTRUN_WINEPREFIX"
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
  fi
  if [ "$(cat "$WINEPREFIX/.kestrun-version" 2>/dev/null)" = "$KESTRUN_PREFIX_VERSION" ]; then
    return 0
  fi
  rm -rf "${WINEPREFIX:?}"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1 || true
  # The registry reaches the files when the server ends.
  wineserver -w || true
  if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg"; then
    echo "Wine's crash dialog could not be turned off in $WINEPREFIX" >&2
    return 1
  fi
  echo "$KESTRUN_PREFIX_VERSION" >"$WINEPREFIX/.kestrun-version"
}

# Keeps one wineserver up for the prefix and starts Wine's own background processes
# (services, the desktop) now, outside any test's output pipe: children that inherit it
# would keep CTest waiting after a test ends. So each test process starts in milliseconds.
kestrun_serve_prefix() {
  (
    kestrun_wine_env "$1"
    [ -n "${2:-}" ] && export DISPLAY=$2
    wineserver -p >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  )
}

# The build tree's prefix, ready and served for the run (tests without a slot use it).
kestrun_start_wine() {
  local build=$1
  kestrun_prepare_prefix "$build"
  kestrun_serve_prefix "$KESTRUN_WINEPREFIX"
}

# Copies the prefix for a slot, afresh for each run (a run cut short can leave a prefix
# half written): the large, never written Windows folders as hard links (a fraction of a
# second), the registry, the user folders and everything else Wine writes as real copies.
# The file that names the folder of the prefix's wineserver is left out: each copy makes
# its own, so no copy can send its programs to another copy's server.
kestrun_copy_prefix() {
  local from=$1 to=$2
  if [ -d "$to" ]; then
    WINEPREFIX=$to wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$to wineserver -w >/dev/null 2>&1 || true
  fi
  rm -rf "$to" "$to.new"
  cp -al "$from" "$to.new"
  rm -f "$to.new/wineserver"
  local part
  for part in system.reg user.reg userdef.reg .update-timestamp .kestrun-version drive_c/users \
              drive_c/ProgramData drive_c/windows/win.ini drive_c/windows/system.ini \
              drive_c/windows/temp drive_c/windows/logs; do
    [ -e "$from/$part" ] || continue
    rm -rf "${to:?}.new/$part"
    cp -a "$from/$part" "$to.new/$part"
  done
  mv "$to.new" "$to"
}

# Test slots: each its own Wine prefix (a copy of the build tree's), its own wineserver and
# its own Xvfb, so tests in different slots never see each other's windows ("Lumbrix V2",
# focus, the clipboard, key presses). Writes the file of resources CTest reads
# $build/testslots/resources.json with one "slot" resource each; cmake/wine-run.sh.in picks
# the prefix and display of the slot CTest hands a test. Needs kestrun_prepare_prefix first.
kestrun_start_slots() {
  local build=$1 count=$2
  local slots=$build/testslots
  mkdir -p "$slots"
  KESTRUN_SLOTS_DIR=$slots
  local i
  for ((i = 0; i < count; ++i)); do
    local dir=$slots/$i
    mkdir -p "$dir"
    kestrun_copy_prefix "$KESTRUN_WINEPREFIX" "$dir/wineprefix"
    local n
    n=$(kestrun_new_xvfb "$dir/xvfb.pid")
    echo ":$n" >"$dir/display"
  done
  # The servers start side by side: each waits for its own Wine start-up.
  for ((i = 0; i < count; ++i)); do
    kestrun_serve_prefix "$slots/$i/wineprefix" "$(cat "$slots/$i/display")" &
  done
  wait
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"slot": ['
    for ((i = 0; i < count; ++i)); do
      [ "$i" -gt 0 ] && printf ', '
      printf '{"id": "%d", "slots": 1}' "$i"
    done
    printf ']}]}\n'
  } >"$slots/resources.json"
  KESTRUN_SLOT_COUNT=$count
}

kestrun_stop_slots() {
  [ -n "${KESTRUN_SLOTS_DIR:-}" ] || return 0
  local i dir
  for ((i = 0; i < ${KESTRUN_SLOT_COUNT:-0}; ++i)); do
    dir=$KESTRUN_SLOTS_DIR/$i
    WINEPREFIX=$dir/wineprefix wineserver -k >/dev/null 2>&1 || true
    if [ -f "$dir/xvfb.pid" ]; then
      kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
      rm -f "$dir/xvfb.pid" "$dir/display"
    fi
  done
  rm -f "$KESTRUN_SLOTS_DIR/resources.json"
  KESTRUN_SLOTS_DIR=
}

# Everything a test run needs, for scripts/test.sh and scripts/stress.sh: a display and the
# build tree's prefix for the tests without a slot, and the slots (KESTRUN_TEST_SLOTS of
# them, by default one a core). Stopped by kestrun_stop_display.
kestrun_start_tests() {
  local build=$1
  kestrun_start_display
  kestrun_prepare_prefix "$build"
  kestrun_start_slots "$build" "${KESTRUN_TEST_SLOTS:-$(nproc)}"
  kestrun_serve_prefix "$KESTRUN_WINEPREFIX"
}

# ctest over the build tree with the slots as its resources; KESTRUN_TEST_JOBS tests at
# once (by default one a core). A selection that holds no test fails. What CTest keeps of a
# passing test's output (its JUnit report, read by scripts/testsummary.py) is the end,
# where unittest counts its skips.
kestrun_ctest() {
  local build=$1
  shift
  ctest --test-dir "$build" --output-on-failure --parallel "${KESTRUN_TEST_JOBS:-$(nproc)}" \
    --resource-spec-file "$build/testslots/resources.json" --no-tests=error \
    --test-output-truncation head "$@"
}

# Runs kestrun_ctest and closes with scripts/testsummary.py's lines: what was skipped (in CI
# a failure) and whether any test ran at all (a run that executed none fails).
kestrun_ctest_summary() {
  local build=$1
  shift
  local arg
  for arg in "$@"; do
    case $arg in -N | --show-only*) kestrun_ctest "$build" "$@"; return ;; esac
  done
  local junit=$build/Testing/kestrun-junit.xml status=0
  rm -rf "$build/testskips" "$junit"
  kestrun_ctest "$build" --output-junit "$junit" "$@" || status=$?
  if ! python3 "$repo/scripts/testsummary.py" "$junit" "$build/testskips"; then
    [ "$status" -ne 0 ] || status=1
  fi
  return "$status"
}

# Loads the machine with $1 busy processes, as a busy CI machine would be (scripts/stress.sh,
# scripts/soak.sh); kestrun_stop_load ends them.
KESTRUN_BUSY=()
kestrun_start_load() {
  local i
  for ((i = 0; i < $1; ++i)); do
    (while :; do :; done) &
    KESTRUN_BUSY+=($!)
  done
}

kestrun_stop_load() {
  local pid
  for pid in "${KESTRUN_BUSY[@]}"; do kill "$pid" 2>/dev/null || true; done
  KESTRUN_BUSY=()
}
