# The game's layers as library targets, and what each may include.
#
# Code includes by folder ("core/GlobalGameData.h"). A target does not get src/ as its include
# directory: it gets a folder of its own in the build tree holding symbolic links to its own
# folders and to those of the layers below it, nothing else. An include of a higher layer then
# fails to compile, header-only ones too. The links point into src/, so the compiler, ccache and
# the editor read the real files; every configure rebuilds the folders from the lists below.

set(SEEKWELL_SRC ${CMAKE_SOURCE_DIR}/src)
set(SEEKWELL_LAYER_INCLUDES ${CMAKE_BINARY_DIR}/layers)
# Every folder, for the executable, the tests and the benchmarks.
set(SEEKWELL_ALL_FOLDERS platform platform/sdl util content core scene shop rules tutorial screens app
    demos)

# Fills DIR with links to FOLDERS (names under src/). "platform" is the engine without its SDL
# backend, which only "platform/sdl" adds; the engine's other sub-folders come with "platform".
function(_seekwell_link_folders dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  set(folders ${ARGN})
  list(REMOVE_DUPLICATES folders)
  if("platform" IN_LIST folders)
    file(MAKE_DIRECTORY ${dir}/platform)
    # Re-globbed at each build: a new file in src/platform gets its link.
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${SEEKWELL_SRC}/platform/*)
    foreach(entry IN LISTS entries)
      get_filename_component(name ${entry} NAME)
      if(NOT name STREQUAL "sdl" AND (IS_DIRECTORY ${entry} OR name MATCHES "\\.h$"))
        file(CREATE_LINK ${entry} ${dir}/platform/${name} SYMBOLIC)
      endif()
    endforeach()
  endif()
  foreach(folder IN LISTS folders)
    if(folder STREQUAL "platform/sdl")
      file(MAKE_DIRECTORY ${dir}/platform)
      file(CREATE_LINK ${SEEKWELL_SRC}/platform/sdl ${dir}/platform/sdl SYMBOLIC)
    elseif(NOT folder MATCHES "^platform")
      # A folder that does not exist yet (a new layer) is linked all the same: once it is made,
      # its headers are found without a new configure.
      file(CREATE_LINK ${SEEKWELL_SRC}/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# seekwell_layer_includes(TARGET NAME FOLDERS...): TARGET includes from FOLDERS only.
function(seekwell_layer_includes target name)
  set(folders ${ARGN})
  if(name STREQUAL "everything")
    set(folders ${SEEKWELL_ALL_FOLDERS})
  endif()
  get_property(made GLOBAL PROPERTY SEEKWELL_LAYER_FOLDERS_MADE)
  if(NOT name IN_LIST made)
    _seekwell_link_folders(${SEEKWELL_LAYER_INCLUDES}/${name} ${folders})
    set_property(GLOBAL APPEND PROPERTY SEEKWELL_LAYER_FOLDERS_MADE ${name})
  endif()
  target_include_directories(${target} PRIVATE ${SEEKWELL_LAYER_INCLUDES}/${name})
endfunction()

# Headers every game layer includes often, precompiled once per target when SEEKWELL_PCH is on.
# Only the standard library, fmt and the engine: every layer sees those.
set(SEEKWELL_PCH_HEADERS <algorithm> <functional> <map> <memory> <optional> <string> <vector>
    <fmt/format.h> [["platform/App.h"]] [["platform/Log.h"]] [["platform/Object.h"]])

# seekwell_pch(TARGET [extra headers...]): precompiles the common headers (and the extra ones)
# for TARGET when SEEKWELL_PCH is on.
function(seekwell_pch target)
  if(SEEKWELL_PCH)
    target_precompile_headers(${target} PRIVATE ${SEEKWELL_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# seekwell_layer(NAME FOLDERS f... [EXCLUDE file...] [SEES f...] [PUBLIC lib...] [PRIVATE lib...]
#                [OPTIONAL])
# A static library seekwell_NAME of the .cpp files directly in each of FOLDERS (one glob per
# folder, re-run at each build, so a new file needs no change here). It includes from its own
# FOLDERS and from SEES, and links the libraries given. OPTIONAL: no target while the folders
# hold no sources yet.
function(seekwell_layer name)
  cmake_parse_arguments(L "OPTIONAL" "" "FOLDERS;EXCLUDE;SEES;PUBLIC;PRIVATE" ${ARGN})
  set(sources)
  foreach(folder IN LISTS L_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${SEEKWELL_SRC}/${folder}/*.cpp)
    foreach(file IN LISTS L_EXCLUDE)
      list(FILTER found EXCLUDE REGEX "/${folder}/${file}$")
    endforeach()
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    if(L_OPTIONAL)
      return()
    endif()
    message(FATAL_ERROR "layer ${name}: no sources in ${L_FOLDERS}")
  endif()
  set(target seekwell_${name})
  add_library(${target} STATIC ${sources})
  target_compile_options(${target} PRIVATE ${SEEKWELL_WARNINGS})
  seekwell_layer_includes(${target} ${name} ${L_FOLDERS} ${L_SEES})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  seekwell_pch(${target})
endfunction()
