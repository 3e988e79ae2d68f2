# The browser build's toolchain: Debian's emscripten, with the libraries that web/deps.sh built
# into SEEKWELL_WEB_PREFIX as the only place packages are looked for.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT SEEKWELL_WEB_PREFIX)
  set(SEEKWELL_WEB_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../build/web-deps/prefix)
endif()
set(SEEKWELL_WEB_PREFIX ${SEEKWELL_WEB_PREFIX} CACHE PATH "Prefix of the WebAssembly libraries (web/deps.sh)")
list(APPEND CMAKE_FIND_ROOT_PATH ${SEEKWELL_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${SEEKWELL_WEB_PREFIX})
