# The UI art (nine-slice panels, buttons, icons, the curtain, progress bars, the busy cell),
# drawn at build time by our own tool (tools/ui/make_ui_art.py, numpy + PIL) into
# ${SEEKWELL_DATA_DIR}/ui together with manifest.json (sizes and nine-slice borders).
# Runs again only when the tool changes.
find_program(SEEKWELL_UI_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SEEKWELL_UI_PYTHON)
  find_program(SEEKWELL_UI_PYTHON NAMES python3 REQUIRED)
endif()
set(SEEKWELL_UI_TOOL ${CMAKE_SOURCE_DIR}/tools/ui/make_ui_art.py)
set(SEEKWELL_UI_DIR ${SEEKWELL_DATA_DIR}/ui)
add_custom_command(
  OUTPUT ${SEEKWELL_UI_DIR}/manifest.json
  COMMAND ${SEEKWELL_UI_PYTHON} ${SEEKWELL_UI_TOOL} --out ${SEEKWELL_UI_DIR}
  DEPENDS ${SEEKWELL_UI_TOOL}
  COMMENT "Drawing the UI art into ${SEEKWELL_UI_DIR}"
  VERBATIM)
add_custom_target(seekwell_ui_art DEPENDS ${SEEKWELL_UI_DIR}/manifest.json)
add_dependencies(seekwell_data seekwell_ui_art)
