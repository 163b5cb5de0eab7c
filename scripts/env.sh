# Shared shell functions of the play and test scripts: configure, Xvfb, Wine.
# shellcheck shell=bash

kestrun_configure() {
  local build=$1
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
  fi
}

# Starts a private Xvfb (24-bit screen) on a free display number; with "reuse", an
# existing DISPLAY is kept instead.
kestrun_start_display() {
  if [ "${1:-}" = reuse ] && [ -n "${DISPLAY:-}" ]; then
    return 0
  fi
  # Xvfb picks a free display number itself and writes it to the pipe.
  local fifo
  fifo=$(mktemp -u /tmp/kestrun-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  KESTRUN_XVFB_PID=$!
  local n
  read -r n <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$n"
}

kestrun_stop_display() {
  if [ -n "${KESTRUN_WINEPREFIX:-}" ]; then
    WINEPREFIX=$KESTRUN_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "${KESTRUN_XVFB_PID:-}" ]; then
    kill "$KESTRUN_XVFB_PID" 2>/dev/null || true
    wait "$KESTRUN_XVFB_PID" 2>/dev/null || true
  fi
}

# Creates the build tree's Wine prefix once and keeps one wineserver up for the run,
# so each test process starts in milliseconds.
kestrun_start_wine() {
  local build=$1
  export KESTRUN_WINEPREFIX=$build/wineprefix
  export WINEPREFIX=$KESTRUN_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
  wineserver -p >/dev/null 2>&1 || true
  # Start Wine's own background processes (services, the desktop) now, outside any test's
  # output pipe: children that inherit it would keep CTest waiting after a test ends.
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
