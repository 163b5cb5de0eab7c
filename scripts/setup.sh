#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine (run as root),
# then cross-builds zlib (Chromium's, with its chunked inflate), libpng and libjpeg-turbo
# (with its SIMD code) for mingw into the build tree, once, from pinned Debian sources, and
# keeps their licence notices beside them.
# Idempotent: a second run only checks and returns.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KESTRUN_DEPS:-$repo/build/deps}
# A new folder for each change of the deps' build, so trees configured against an older
# one keep linking while it stays.
prefix=$deps/prefix4

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool cmake ninja-build googletest dpkg-dev
  libgl1-mesa-dri libglx-mesa0
  imagemagick python3-pil netpbm icoutils fonts-dejavu-core
  nasm libstb-dev
)

# Each source the libraries are built from, pinned: the Debian source package, its version
# and the SHA-256 of every tarball it is built from, checked before anything is unpacked.
# zlib comes out of the Node.js source (see below); its Debian revision only names which
# upload to fetch, as nothing of its debian/ folder is used.
nodejs_version=18.20.4+dfsg-1~deb12u2
nodejs_tarballs=(
  nodejs_18.20.4+dfsg.orig.tar.xz=6ce58062c71eae37d9c5ac31eeaeff9c2d48561d21c2849179d056c9c1bd9ebc
)
png_version=1.6.39-2+deb12u5
png_tarballs=(
  libpng1.6_1.6.39.orig.tar.gz=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
  libpng1.6_1.6.39-2+deb12u5.debian.tar.xz=ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82
)
jpeg_version=1:2.1.5-2
jpeg_tarballs=(
  libjpeg-turbo_2.1.5.orig.tar.gz=254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c
  libjpeg-turbo_2.1.5-2.debian.tar.xz=cdb2433c2f7101345c1ffa14efb943787c675b86354691a32490845fe4bc9237
)

fail() { echo "setup: $*" >&2; exit 1; }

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

# The notices of the libraries (the players' Licences.txt is made from them) came after
# prefix4 was first built: a built prefix without them only gets them added.
licences=$prefix/licences
ready() { [ -f "$prefix/.done" ] && [ -f "$licences/.done" ]; }
need_sources=0
ready || need_sources=1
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

ready && exit 0

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$deps/src"
cd "$deps/src"

sha256_of() { sha256sum "$1" | cut -d' ' -f1; }

# Fetches the pinned version of a source package with apt-get source unless its tarballs
# are here already, then checks every tarball against its pinned SHA-256.
download_pinned() {
  local pkg=$1 version=$2 entry file have=1
  shift 2
  for entry in "$@"; do
    file=${entry%%=*}
    { [ -f "$file" ] && [ "$(sha256_of "$file")" = "${entry#*=}" ]; } || have=0
  done
  if [ $have = 0 ] && ! apt-get source -q --download-only "$pkg=$version" >/dev/null 2>&1; then
    fail "cannot fetch the source package $pkg $version (apt-get source failed): check the network and the deb-src lines; if the archive no longer serves this version, pin the one it serves (version and SHA-256 of each tarball) in scripts/setup.sh"
  fi
  for entry in "$@"; do
    file=${entry%%=*}
    [ -f "$file" ] || fail "$file did not come with $pkg $version: pin its tarballs anew in scripts/setup.sh"
    if [ "$(sha256_of "$file")" != "${entry#*=}" ]; then
      rm -f "$file"
      fail "$file of $pkg $version does not match the SHA-256 pinned in scripts/setup.sh (removed; run again, and if it fails again the archive serves another file under that name)"
    fi
  done
}

# A source folder holds a stamp with the pinned version it was unpacked from; one without
# (or of another version) is unpacked again.
pinned() { [ "$(cat "$1/.pinned" 2>/dev/null)" = "$2" ]; }

fetch_source() {
  local pkg=$1 upstream=$2 version=$3
  shift 3
  local dir=$pkg-$upstream
  if ! pinned "$dir" "$pkg $version"; then
    download_pinned "$pkg" "$version" "$@"
    rm -rf "$dir"
    dpkg-source -x "${pkg}_${version#*:}.dsc" "$dir" >/dev/null
    echo "$pkg $version" >"$dir/.pinned"
  fi
  echo "$dir"
}

png=$(fetch_source libpng1.6 1.6.39 "$png_version" "${png_tarballs[@]}")
jpeg=$(fetch_source libjpeg-turbo 2.1.5 "$jpeg_version" "${jpeg_tarballs[@]}")

# zlib: Chromium's copy, as Debian's Node.js source ships it (deps/zlib of its original
# tarball; Debian builds Node.js on the system zlib, so nothing patches it). Its inflate
# copies matches in 16-byte chunks: flat pictures, whose matches are long runs, inflate
# four to five times faster than with zlib's byte-by-byte copy. Compiled as Chromium's
# own build does it, each file with its own instruction set: only the checksum files use
# SSSE3, SSE4.2 and PCLMUL, which they run after asking the processor; the rest, the
# inflater included, stays on x86-64's SSE2.
# Chromium's own files in it (the processor checks, the SIMD checksums) point to Chromium's
# licence, which the tarball carries as a copy of that licence in tools/inspector_protocol;
# it is kept beside the sources for the players' notices. Nothing else of the 30 MB is kept.
zlib_src=zlib-chromium
if ! pinned "$zlib_src" "nodejs $nodejs_version"; then
  download_pinned nodejs "$nodejs_version" "${nodejs_tarballs[@]}"
  orig=${nodejs_tarballs[0]%%=*}
  rm -rf "$zlib_src.tmp" "$zlib_src" && mkdir "$zlib_src.tmp"
  tar -xf "$orig" -C "$zlib_src.tmp" --wildcards '*/deps/zlib/*' '*/tools/inspector_protocol/LICENSE'
  mv "$zlib_src.tmp"/*/deps/zlib "$zlib_src"
  mv "$zlib_src.tmp"/*/tools/inspector_protocol/LICENSE "$zlib_src/LICENSE.chromium"
  rm -rf "$zlib_src.tmp"
  echo "nodejs $nodejs_version" >"$zlib_src/.pinned"
  rm -f nodejs_*
fi
zlib_files=(adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c
            infback.c inftrees.c inffast.c trees.c uncompr.c zutil.c cpu_features.c
            adler32_simd.c crc32_simd.c crc_folding.c contrib/optimizations/inffast_chunk.c
            contrib/optimizations/inflate.c)

if [ ! -f "$prefix/.done" ]; then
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
  for f in "${zlib_files[@]}"; do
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
fi

# The notices of the three libraries, from the very sources built: the build assembles the
# players' Licences.txt from them (tools/disttool/notices.ini).
rm -rf "$licences.tmp" && mkdir -p "$licences.tmp/zlib" "$licences.tmp/libpng" "$licences.tmp/libjpeg-turbo"
cp "$zlib_src/LICENSE" "$zlib_src/LICENSE.chromium" "$licences.tmp/zlib/"
{
  echo "Built from $(cat "$zlib_src/.pinned") (Debian's Node.js source, its deps/zlib)."
  echo "The files built carry these copyright lines:"
  (cd "$zlib_src" && grep -h 'Copyright' "${zlib_files[@]}" *.h contrib/optimizations/*.h) |
    sed -e 's/^[ /*#]*//' -e 's/[ */]*$//' -e 's/^"[ ]*//' -e 's/[ ]*";$//' | sort -u | sed 's/^/  /'
  echo "Chromium's files among them are under Chromium's licence, the last text below; the"
  echo "others under zlib's licence, the next one."
} >"$licences.tmp/zlib/COPYRIGHTS"
cp "$png/LICENSE" "$licences.tmp/libpng/"
echo "Built from $(cat "$png/.pinned") (Debian's source package)." >"$licences.tmp/libpng/SOURCE"
cp "$jpeg/LICENSE.md" "$jpeg/README.ijg" "$licences.tmp/libjpeg-turbo/"
echo "Built from $(cat "$jpeg/.pinned") (Debian's source package)." >"$licences.tmp/libjpeg-turbo/SOURCE"
touch "$licences.tmp/.done"
rm -rf "$licences" && mv "$licences.tmp" "$licences"
echo "setup: the libraries' notices are in $licences"
