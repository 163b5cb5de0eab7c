#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine (run as root),
# then cross-builds libpng and libjpeg-turbo (with its SIMD code) for mingw into the
# build tree, once.
# Idempotent: a second run only checks and returns.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KESTRUN_DEPS:-$repo/build/deps}
# A new folder for each change of the deps' build, so trees configured against an older
# one keep linking while it stays.
prefix=$deps/prefix3

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  wine wine64 xvfb xauth xdotool x11-apps cmake ninja-build googletest dpkg-dev
  libgl1-mesa-dri libglx-mesa0
  imagemagick python3-pil netpbm icoutils fonts-dejavu-core
  nasm libstb-dev
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

enable_sources() {
  # apt-get source needs the source index; Debian images often ship without it.
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q '^Types:.*deb-src' "$f"; then
    as_root sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    return 0
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list \
     && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    as_root sh -c "grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >> /etc/apt/sources.list"
    return 0
  fi
  return 1
}

need_sources=0
[ -f "$prefix/.done" ] || need_sources=1
updated=0
if [ $need_sources = 1 ] && enable_sources; then updated=1; fi
if [ ${#missing[@]} -gt 0 ] || [ $updated = 1 ] || \
   { [ $need_sources = 1 ] && ! apt-cache showsrc libpng1.6 >/dev/null 2>&1; }; then
  as_root apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

[ -f "$prefix/.done" ] && exit 0

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$deps/src"
cd "$deps/src"

fetch_source() {
  # The newest version (often a security update) first; the main release's when that is not served.
  local pkg=$1 dir
  dir=$(ls -d "$pkg"-*/ 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ]; then
    if ! apt-get source -q --download-only "$pkg" >/dev/null 2>&1 && \
       ! apt-get source -q --download-only -t bookworm "$pkg" >/dev/null 2>&1; then
      local v
      for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V); do
        apt-get source -q --download-only "$pkg=$v" >/dev/null 2>&1 && break
      done
    fi
    local dsc
    dsc=$(ls "$pkg"_*.dsc | sort -V | tail -n1)
    dpkg-source -x "$dsc" >/dev/null
    dir=$(ls -d "$pkg"-*/ | head -n1)
  fi
  echo "${dir%/}"
}

png=$(fetch_source libpng1.6)
jpeg=$(fetch_source libjpeg-turbo)

cmake -S "$png" -B build-png3 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_HARDWARE_OPTIMIZATIONS=ON -DPNG_INTEL_SSE=on \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
cmake --build build-png3 >/dev/null
cmake --install build-png3 >/dev/null

cmake -S "$jpeg" -B build-jpeg3 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build build-jpeg3 >/dev/null
cmake --install build-jpeg3 >/dev/null

# Both libraries must hold their SIMD code: a build that silently drops it decodes at
# half speed.
nm=x86_64-w64-mingw32-nm
if ! $nm "$prefix/lib/libpng16.a" 2>/dev/null | grep ' T png_init_filter_functions_sse2$' >/dev/null; then
  echo "setup: libpng was built without its SSE2 filters" >&2; exit 1
fi
if ! $nm "$prefix/lib/libjpeg.a" 2>/dev/null | grep ' T jsimd_idct_islow_sse2$' >/dev/null; then
  echo "setup: libjpeg-turbo was built without its SIMD code" >&2; exit 1
fi

touch "$prefix/.done"
echo "setup: libpng and libjpeg-turbo installed in $prefix"
