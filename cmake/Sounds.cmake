# The game's sounds, rendered at build time by our own synthesiser (tools/sounds/make_sounds.py)
# from the note recipes in content/sounds/recipes.json, encoded to Ogg Vorbis with oggenc (WAV
# when oggenc is missing) into ${SEEKWELL_DATA_DIR}/sounds together with manifest.json, which
# names the file of every AudioType. Runs again only when the tool or the recipes change.

find_program(SEEKWELL_SOUND_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SEEKWELL_SOUND_PYTHON)
  find_program(SEEKWELL_SOUND_PYTHON NAMES python3 REQUIRED)
endif()
find_program(SEEKWELL_OGGENC oggenc)
find_program(SEEKWELL_OGGDEC oggdec)

set(SEEKWELL_SOUND_RECIPES ${CMAKE_SOURCE_DIR}/content/sounds/recipes.json)
set(SEEKWELL_SOUND_TOOL ${CMAKE_SOURCE_DIR}/tools/sounds/make_sounds.py)
set(SEEKWELL_SOUND_DIR ${SEEKWELL_DATA_DIR}/sounds)

set(_sound_args --recipes ${SEEKWELL_SOUND_RECIPES} --out ${SEEKWELL_SOUND_DIR})
if(SEEKWELL_OGGENC)
  set(_sound_ext ogg)
  list(APPEND _sound_args --oggenc ${SEEKWELL_OGGENC})
  if(SEEKWELL_OGGDEC)
    list(APPEND _sound_args --oggdec ${SEEKWELL_OGGDEC})
  endif()
else()
  set(_sound_ext wav)
  list(APPEND _sound_args --wav)
  message(WARNING "oggenc not found (Debian package vorbis-tools): the sounds are kept as WAV files")
endif()

# The output files follow from the recipes; configure again when they change.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SEEKWELL_SOUND_RECIPES})
file(READ ${SEEKWELL_SOUND_RECIPES} _sound_json)
string(JSON _sound_count LENGTH "${_sound_json}" sounds)
math(EXPR _sound_last "${_sound_count} - 1")
set(_sound_outputs ${SEEKWELL_SOUND_DIR}/manifest.json)
foreach(_i RANGE ${_sound_last})
  string(JSON _sound_file GET "${_sound_json}" sounds ${_i} file)
  list(APPEND _sound_outputs ${SEEKWELL_SOUND_DIR}/${_sound_file}.${_sound_ext})
endforeach()

add_custom_command(
  OUTPUT ${_sound_outputs}
  COMMAND ${SEEKWELL_SOUND_PYTHON} ${SEEKWELL_SOUND_TOOL} ${_sound_args}
  DEPENDS ${SEEKWELL_SOUND_TOOL} ${SEEKWELL_SOUND_RECIPES}
  COMMENT "Rendering the game's sounds into ${SEEKWELL_SOUND_DIR}"
  VERBATIM)
add_custom_target(seekwell_sounds DEPENDS ${_sound_outputs})
add_dependencies(seekwell_data seekwell_sounds)
