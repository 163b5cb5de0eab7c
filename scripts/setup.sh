#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine (run as root),
# then cross-builds zlib (Chromium's, with its chunked inflate), libpng and libjpeg-turbo
# (with its SIMD code) for mingw into the build tree from Debian's source packages (their
# upstream tarballs pinned), once for each Debian revision, and keeps their licence notices
# beside them.
# Idempotent: a second run only checks and returns.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KESTRUN_DEPS:-$repo/build/deps}
# A new folder for each change of how the deps are built, so trees configured against an
# older one keep linking while it stays (a new Debian revision rebuilds in place).
prefix=$deps/prefix4

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64
  wine wine64 xvfb xdotool cmake ninja-build googletest dpkg-dev
  libgl1-mesa-dri libglx-mesa0
  imagemagick python3-pil netpbm icoutils fonts-dejavu-core
  nasm libstb-dev python3
)

# Each source the libraries are built from: the Debian source package, the upstream
# version and the SHA-256 of its upstream (.orig) tarball, checked before anything is
# unpacked. The Debian revision is not pinned: scripts/debsource.py takes the newest one of
# that upstream version the source index lists (apt checks its files against the signed
# index), so the archive's security updates come in and the setup keeps working once it
# drops an older revision. The revisions built are kept in $prefix/.done; another one
# rebuilds the libraries. zlib comes out of the Node.js source (see below): of its
# tarballs only the main one is unpacked, and of that only deps/zlib.
nodejs_upstream=18.20.4+dfsg
nodejs_tarballs=(
  nodejs_18.20.4+dfsg.orig.tar.xz=6ce58062c71eae37d9c5ac31eeaeff9c2d48561d21c2849179d056c9c1bd9ebc
)
png_upstream=1.6.39
png_tarballs=(
  libpng1.6_1.6.39.orig.tar.gz=a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441
)
jpeg_upstream=2.1.5
jpeg_tarballs=(
  libjpeg-turbo_2.1.5.orig.tar.gz=254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c
)

fail() { echo "setup: $*" >&2; exit 1; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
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

# The revisions are chosen from the source index on every run (it is read locally; only
# apt-get update moves it), so the index must list the sources.
listed() { apt-cache showsrc "$1" 2>/dev/null | grep -c '^Package:' >/dev/null; }
updated=0
if enable_sources; then updated=1; fi
if [ ${#missing[@]} -gt 0 ] || [ $updated = 1 ] || ! listed libpng1.6; then
  # A failed update leaves the index as it was: what it still lists can be installed.
  as_root apt-get update -q ||
    echo "setup: apt-get update failed (see above); going on with the package index as it is" >&2
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! as_root env DEBIAN_FRONTEND=noninteractive \
         apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    # One line that names the packages left out and what to check; apt said why above.
    unlisted=() unfetched=()
    for p in "${missing[@]}"; do
      installed "$p" && continue
      candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: //p')
      if [ -z "$candidate" ] || [ "$candidate" = "(none)" ]; then unlisted+=("$p"); else unfetched+=("$p"); fi
    done
    if [ ${#unlisted[@]} -gt 0 ]; then
      fail "cannot install ${unlisted[*]}: the package index lists no such package; check that /etc/apt/sources.list* names Debian 12 (bookworm) main and its security updates, then run apt-get update"
    fi
    fail "cannot install ${unfetched[*]:-${missing[*]}}: apt could not download or unpack it (its messages are above); check the network and the mirrors in /etc/apt/sources.list*, and the disk space"
  fi
fi

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$deps/src"
cd "$deps/src"

# The "package revision" a source folder was unpacked from (its stamp), or nothing.
unpacked() { [ ! -f "$2/.pinned" ] || sed -n "s/^$1 //p" "$2/.pinned"; }

# Sets version to the Debian revision of pkg at upstream to build (the newest the index
# lists that can be fetched and carries the pinned tarballs, or the one unpacked in dir when
# nothing newer can be had) and leaves its files here when it is another. Stops the setup
# with one line when there is none.
choose_revision() {
  local pkg=$1 upstream=$2 dir=$3 entry have
  shift 3
  local pins=()
  for entry in "$@"; do pins+=(--pin "$entry"); done
  have=$(unpacked "$pkg" "$dir")
  version=$(python3 "$repo/scripts/debsource.py" choose "$pkg" "$upstream" \
            ${have:+--have "$have"} "${pins[@]}") || exit 1
}

# A source folder holds a stamp with the revision it was unpacked from; another revision
# is unpacked afresh, its Debian patches applied.
fetch_source() {
  local pkg=$1 upstream=$2
  shift 2
  local dir=$pkg-$upstream
  choose_revision "$pkg" "$upstream" "$dir" "$@"
  if [ "$(unpacked "$pkg" "$dir")" != "$version" ]; then
    rm -rf "$dir"
    # apt checked the files against the signed index; dpkg-source's own word on the
    # signature (no Debian keyring here) is shown only when it fails.
    if ! dpkg-source -x "${pkg}_${version#*:}.dsc" "$dir" >"$dir.log" 2>&1; then
      cat "$dir.log" >&2
      fail "dpkg-source could not unpack $pkg $version (see above)"
    fi
    rm -f "$dir.log"
    echo "$pkg $version" >"$dir/.pinned"
  fi
}

png=libpng1.6-$png_upstream
jpeg=libjpeg-turbo-$jpeg_upstream
fetch_source libpng1.6 "$png_upstream" "${png_tarballs[@]}"
fetch_source libjpeg-turbo "$jpeg_upstream" "${jpeg_tarballs[@]}"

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
choose_revision nodejs "$nodejs_upstream" "$zlib_src" "${nodejs_tarballs[@]}"
if [ "$(unpacked nodejs "$zlib_src")" != "$version" ]; then
  orig=${nodejs_tarballs[0]%%=*}
  rm -rf "$zlib_src.tmp" "$zlib_src" && mkdir "$zlib_src.tmp"
  tar -xf "$orig" -C "$zlib_src.tmp" --wildcards '*/deps/zlib/*' '*/tools/inspector_protocol/LICENSE'
  mv "$zlib_src.tmp"/*/deps/zlib "$zlib_src"
  mv "$zlib_src.tmp"/*/tools/inspector_protocol/LICENSE "$zlib_src/LICENSE.chromium"
  rm -rf "$zlib_src.tmp"
  echo "nodejs $version" >"$zlib_src/.pinned"
  rm -f nodejs_*
fi
zlib_files=(adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c
            infback.c inftrees.c inffast.c trees.c uncompr.c zutil.c cpu_features.c
            adler32_simd.c crc32_simd.c crc_folding.c contrib/optimizations/inffast_chunk.c
            contrib/optimizations/inflate.c)

# What the prefix is built from, one "package revision" line each; the same text in
# $prefix/.done says it is built from exactly these.
sources="$(cat "$zlib_src/.pinned" "$png/.pinned" "$jpeg/.pinned")"
if [ "$(cat "$prefix/.done" 2>/dev/null)" != "$sources" ]; then
  echo "setup: building zlib, libpng and libjpeg-turbo into $prefix from $(echo "$sources" | paste -sd, | sed 's/,/, /g')"
  # Built afresh in place: trees configured against the prefix relink against the new
  # libraries (and recompile what includes their headers) on their next build.
  rm -rf "$prefix"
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

  printf '%s\n' "$sources" >"$prefix/.done"
  echo "setup: zlib, libpng and libjpeg-turbo installed in $prefix"
fi

# The notices of the three libraries, from the very sources built: the build assembles the
# players' Licences.txt from them (tools/disttool/notices.ini). Their stamp holds the
# sources and the version of what is written here, so a change of either rewrites them.
licences=$prefix/licences
notices="$sources
notices 2"
[ "$(cat "$licences/.done" 2>/dev/null)" = "$notices" ] && exit 0
rm -rf "$licences.tmp" && mkdir -p "$licences.tmp/zlib" "$licences.tmp/libpng" "$licences.tmp/libjpeg-turbo"
cp "$zlib_src/LICENSE.chromium" "$licences.tmp/zlib/"
# zlib's licence as the header built states it, under the version built (ZLIB_VERSION):
# the LICENSE file of Chromium's copy still names an older release.
zlib_h=$prefix/include/zlib.h
zlib_version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"$/\1/p' "$zlib_h")
[ -n "$zlib_version" ] || fail "$zlib_h has no ZLIB_VERSION"
{
  echo "zlib version $zlib_version"
  echo
  sed -n '/^  Copyright (C)/,/^  3\. This notice may not be removed/p' "$zlib_h" | sed 's/^  //'
} >"$licences.tmp/zlib/LICENSE"
grep -q '^3\. This notice may not be removed' "$licences.tmp/zlib/LICENSE" ||
  fail "$zlib_h does not hold zlib's licence where it used to: read its notice anew in scripts/setup.sh"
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
printf '%s\n' "$notices" >"$licences.tmp/.done"
rm -rf "$licences" && mv "$licences.tmp" "$licences"
echo "setup: the libraries' notices are in $licences"
