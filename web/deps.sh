#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's own source packages, with
# Debian's emscripten: zlib, libpng, freetype, SDL2, SDL2_image, SDL2_ttf, SDL2_mixer and the
# SQLite amalgamation, all static, into one prefix. Each library is built once: a stamp file
# per library (holding its source version and this script's checksum) says it is done.
#   web/deps.sh BUILD_DIR        (web.sh calls it with build/web-deps)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
src="$out/src"; work="$out/work"; prefix="$out/prefix"
mkdir -p "$src" "$work" "$prefix/lib" "$prefix/include" "$out/stamps"
jobs="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs

# The Debian source package NAME unpacked under $src (downloaded once).
fetch() {
  local pkg="$1"
  if ! ls -d "$src/$pkg".ok >/dev/null 2>&1; then
    (cd "$src" && apt-get source -q "$pkg" >/dev/null)
    touch "$src/$pkg.ok"
  fi
}
# The unpacked folder of a source package: the first folder starting with PREFIX-<digit>.
srcdir() {
  local d
  for d in "$src/$1"-[0-9]*; do [ -d "$d" ] && { echo "$d"; return; }; done
  echo "no unpacked source for $1 in $src" >&2; return 1
}
# A library's recipe: its build function, so that changing one rebuilds that one alone.
recipe() { declare -f "build_$1" | sha1sum | cut -c1-12; }
done_already() { [ -f "$out/stamps/$1" ] && [ "$(cat "$out/stamps/$1")" = "$2 $(recipe "$1")" ]; }
mark_done() { echo "$2 $(recipe "$1")" > "$out/stamps/$1"; }

# emcmake with the prefix as the only place to find packages.
em_cmake() {
  local name="$1" dir="$2"; shift 2
  rm -rf "$work/$name"
  emcmake cmake -S "$dir" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" >"$work/$name.configure.log" 2>&1 \
    || { tail -30 "$work/$name.configure.log"; return 1; }
  cmake --build "$work/$name" -j "$jobs" >"$work/$name.build.log" 2>&1 || { tail -40 "$work/$name.build.log"; return 1; }
  cmake --install "$work/$name" >"$work/$name.install.log" 2>&1 || { tail -20 "$work/$name.install.log"; return 1; }
}

build() {
  local name="$1" pkg="$2"; shift 2
  fetch "$pkg"
  local dir; dir="$(srcdir "$pkg")"
  local version; version="$(basename "$dir")"
  if done_already "$name" "$version"; then return 0; fi
  echo "== web deps: building $version"
  "build_$name" "$dir"
  mark_done "$name" "$version"
}

# zlib's own CMake file wants Windows resources that Debian's source leaves out; its sources
# are a handful of C files, compiled as they are.
build_zlib() {
  local dir="$1" b="$work/zlib" f
  rm -rf "$b" && mkdir -p "$b"
  # A configure of zlib's CMake file moves zconf.h aside; it is the header we need.
  [ -f "$dir/zconf.h" ] || mv "$dir/zconf.h.included" "$dir/zconf.h"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$dir/$f.c" -o "$b/$f.o"
  done
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "$b"/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
}
build_png() {
  em_cmake png "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_BUILD_ZLIB=OFF -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DSKIP_INSTALL_PROGRAMS=ON
}
# FreeType with our zlib: its own bundled copy would clash with libpng's at link time.
build_freetype() {
  em_cmake freetype "$1" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_sdl2() {
  em_cmake sdl2 "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}
# SDL2_image's and SDL2_ttf's package configs ask for PNG/JPEG targets they do not use here.
empty_targets() {
  local f="$work/empty-targets.cmake"
  cat > "$f" <<'CM'
foreach(t PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${t})
    add_library(${t} INTERFACE IMPORTED)
  endif()
endforeach()
CM
  echo "$f"
}
build_sdl2_ttf() {
  em_cmake sdl2_ttf "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DCMAKE_PROJECT_INCLUDE_BEFORE="$(empty_targets)"
}
build_sdl2_image() {
  em_cmake sdl2_image "$1" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DCMAKE_PROJECT_INCLUDE_BEFORE="$(empty_targets)"
}
build_sdl2_mixer() {
  em_cmake sdl2_mixer "$1" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_SAMPLES=OFF
}
build_sqlite() {
  local dir="$1" b="$work/sqlite"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$dir/configure" >configure.log 2>&1 && make sqlite3.c >make.log 2>&1) \
    || { tail -20 "$b/make.log" "$b/configure.log" 2>/dev/null; return 1; }
  # One thread, no loadable extensions. The game picks a rollback journal in the browser (its
  # file system has no shared memory for WAL) at run time.
  emcc -O2 -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$dir/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$b/sqlite3.h" "$prefix/include/"
}

build zlib zlib
build png libpng1.6
build freetype freetype
build sdl2 libsdl2
build sdl2_ttf libsdl2-ttf
build sdl2_image libsdl2-image
build sdl2_mixer libsdl2-mixer
build sqlite sqlite3
echo "== web deps: ready in $prefix"
