# The libraries of the browser build, under the target names the desktop build gets from
# find_package, so that the layers link the same names on both. They come from the prefix that
# web/deps.sh fills from Debian's source packages (SEEKWELL_WEB_PREFIX, set by the toolchain
# file web/toolchain.cmake); the header-only ones (fmt, nlohmann-json, spdlog) are Debian's
# -dev packages' headers, copied apart so that the compiler never sees the host's /usr/include.
set(_web ${SEEKWELL_WEB_PREFIX})
if(NOT EXISTS ${_web}/lib/libSDL2.a)
  message(FATAL_ERROR "no WebAssembly libraries in ${_web}: run ./web.sh (web/deps.sh builds them)")
endif()

set(_host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir IN ITEMS fmt nlohmann spdlog)
  file(COPY /usr/include/${dir} DESTINATION ${_host_headers})
endforeach()

# _web_library(TARGET [INCLUDE dir...] [LIBS file-or-target...] [DEFINES d...])
function(_web_library target)
  cmake_parse_arguments(W "" "" "INCLUDE;LIBS;DEFINES" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${W_INCLUDE}"
    INTERFACE_LINK_LIBRARIES "${W_LIBS}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINES}")
endfunction()

_web_library(fmt::fmt INCLUDE ${_host_headers} DEFINES FMT_HEADER_ONLY)
_web_library(nlohmann_json::nlohmann_json INCLUDE ${_host_headers})
_web_library(spdlog::spdlog INCLUDE ${_host_headers} LIBS fmt::fmt)
_web_library(SQLite::SQLite3 INCLUDE ${_web}/include LIBS ${_web}/lib/libsqlite3.a)
_web_library(ZLIB::ZLIB INCLUDE ${_web}/include LIBS ${_web}/lib/libz.a)
_web_library(PNG::PNG INCLUDE ${_web}/include LIBS ${_web}/lib/libpng16.a ZLIB::ZLIB)
_web_library(Freetype::Freetype INCLUDE ${_web}/include/freetype2 LIBS ${_web}/lib/libfreetype.a ZLIB::ZLIB)
_web_library(SDL2::SDL2 INCLUDE ${_web}/include/SDL2 LIBS ${_web}/lib/libSDL2.a)
# What pkg-config names SDL2_EXTRA on the desktop: SDL2_image, SDL2_ttf, SDL2_mixer.
_web_library(PkgConfig::SDL2_EXTRA INCLUDE ${_web}/include/SDL2
  LIBS ${_web}/lib/libSDL2_image.a ${_web}/lib/libSDL2_ttf.a ${_web}/lib/libSDL2_mixer.a Freetype::Freetype SDL2::SDL2)

# One thread and no libcurl: nothing to link for either.
set(SEEKWELL_THREAD_LIBS)
set(SEEKWELL_WEB_LIBS)
# C++ exceptions are caught in the game (a JSON reader's error, a backend that cannot start),
# so they are on; emscripten's own libc++ keeps the coroutine header under experimental/. A
# task that awaits another hands over by a tail call (symmetric transfer), which WebAssembly
# has only with its tail-call feature. EM_ASM blocks name their arguments $0, $1...
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine -Wno-dollar-in-identifier-extension)
add_link_options(-fexceptions -mtail-call)
