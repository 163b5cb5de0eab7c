#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine (run as root),
# then cross-builds zlib (Chromium's, with its chunked inflate), libpng and libjpeg-turbo
# (with its SIMD code) for mingw into the build tree, once.
# Idempotent: a second run only checks and returns.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KESTRUN_DEPS:-$repo/build/deps}
# A new folder for each change of the deps' build, so trees configured against an older
# one keep linking while it stays.
prefix=$deps/prefix4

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

download_source() {
  # The newest version (often a security update) first; the main release's when that is not served.
  local pkg=$1
  if ! apt-get source -q --download-only "$pkg" >/dev/null 2>&1 && \
     ! apt-get source -q --download-only -t bookworm "$pkg" >/dev/null 2>&1; then
    local v
    for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V); do
      apt-get source -q --download-only "$pkg=$v" >/dev/null 2>&1 && break
    done
  fi
}

fetch_source() {
  local pkg=$1 dir
  dir=$(ls -d "$pkg"-*/ 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ]; then
    download_source "$pkg"
    local dsc
    dsc=$(ls "$pkg"_*.dsc | sort -V | tail -n1)
    dpkg-source -x "$dsc" >/dev/null
    dir=$(ls -d "$pkg"-*/ | head -n1)
  fi
  echo "${dir%/}"
}

png=$(fetch_source libpng1.6)
jpeg=$(fetch_source libjpeg-turbo)

# zlib: Chromium's copy, as Debian's Node.js source ships it (deps/zlib of its original
# tarball; Debian builds Node.js on the system zlib, so nothing patches it). Its inflate
# copies matches in 16-byte chunks: flat pictures, whose matches are long runs, inflate
# four to five times faster than with zlib's byte-by-byte copy. Compiled as Chromium's
# own build does it, each file with its own instruction set: only the checksum files use
# SSSE3, SSE4.2 and PCLMUL, which they run after asking the processor; the rest, the
# inflater included, stays on x86-64's SSE2.
zlib_src=zlib-chromium
if [ ! -f "$zlib_src/zlib.h" ]; then
  ls nodejs_*.orig.tar.* >/dev/null 2>&1 || download_source nodejs
  orig=$(ls nodejs_*.orig.tar.* | grep -v -- '-[a-z-]*\.tar\.' | sort -V | tail -n1)
  rm -rf "$zlib_src.tmp" && mkdir "$zlib_src.tmp"
  tar -xf "$orig" -C "$zlib_src.tmp" --wildcards '*/deps/zlib/*'
  mv "$zlib_src.tmp"/*/deps/zlib "$zlib_src"
  rm -rf "$zlib_src.tmp"
fi
zlib_build=build-zlib4
rm -rf "$zlib_build" && mkdir -p "$zlib_build" "$prefix/include" "$prefix/lib"
sed -e 's|^#cmakedefine Z_PREFIX$|/* #undef Z_PREFIX */|' \
    -e 's|^#cmakedefine Z_HAVE_UNISTD_H$|#define Z_HAVE_UNISTD_H|' \
    "$zlib_src/zconf.h.cmakein" >"$prefix/include/zconf.h"
cp "$zlib_src/zlib.h" "$prefix/include/"
zlib_defs=(-DINFLATE_CHUNK_SIMD_SSE2 -DINFLATE_CHUNK_READ_64LE -DADLER32_SIMD_SSSE3
           -DCRC32_SIMD_SSE42_PCLMUL -DDEFLATE_SLIDE_HASH_SSE2 -DX86_NOT_WINDOWS
           -D_LARGEFILE64_SOURCE=1)
zlib_objs=()
for f in adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c \
         infback.c inftrees.c inffast.c trees.c uncompr.c zutil.c cpu_features.c \
         adler32_simd.c crc32_simd.c crc_folding.c contrib/optimizations/inffast_chunk.c \
         contrib/optimizations/inflate.c; do
  case $f in
    adler32_simd.c) isa=(-mssse3) ;;
    crc32_simd.c | crc_folding.c) isa=(-msse4.2 -mpclmul) ;;
    *) isa=() ;;
  esac
  obj=$zlib_build/$(echo "$f" | tr / _).o
  x86_64-w64-mingw32-gcc-posix -O2 -DNDEBUG "${zlib_defs[@]}" "${isa[@]}" \
    -I"$prefix/include" -I"$zlib_src" -c "$zlib_src/$f" -o "$obj"
  zlib_objs+=("$obj")
done
rm -f "$prefix/lib/libz.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "${zlib_objs[@]}"

cmake -S "$png" -B build-png4 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
  -DPNG_HARDWARE_OPTIMIZATIONS=ON -DPNG_INTEL_SSE=on \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
cmake --build build-png4 >/dev/null
cmake --install build-png4 >/dev/null

cmake -S "$jpeg" -B build-jpeg4 -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DCMAKE_ASM_NASM_COMPILER=nasm -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
  -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build build-jpeg4 >/dev/null
cmake --install build-jpeg4 >/dev/null

# The libraries must hold their SIMD code: a build that silently drops it decodes at
# half speed (flat PNG pictures at a fifth without the chunked inflate).
nm=x86_64-w64-mingw32-nm
if ! $nm "$prefix/lib/libz.a" 2>/dev/null | grep ' T inflate_fast_chunk_$' >/dev/null; then
  echo "setup: zlib was built without its chunked inflate" >&2; exit 1
fi
if ! $nm "$prefix/lib/libpng16.a" 2>/dev/null | grep ' T png_init_filter_functions_sse2$' >/dev/null; then
  echo "setup: libpng was built without its SSE2 filters" >&2; exit 1
fi
if ! $nm "$prefix/lib/libjpeg.a" 2>/dev/null | grep ' T jsimd_idct_islow_sse2$' >/dev/null; then
  echo "setup: libjpeg-turbo was built without its SIMD code" >&2; exit 1
fi

touch "$prefix/.done"
echo "setup: zlib, libpng and libjpeg-turbo installed in $prefix"
