# Shared shell functions of the play and test scripts: configure, Xvfb, Wine.
# shellcheck shell=bash

kestrun_configure() {
  local build=$1
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" >/dev/null
  fi
}

# Starts Xvfb on a free display number (24-bit screen) unless DISPLAY already works.
kestrun_start_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${KESTRUN_OWN_XVFB:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  KESTRUN_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    sleep 0.05
  done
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
