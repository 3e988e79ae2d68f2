# The font for every text, Latin and Chinese alike: Debian's WenQuanYi Micro Hei
# (fonts-wqy-microhei in deps/packages.txt), copied into the data folder at build time.
find_file(SEEKWELL_FONT_FILE wqy-microhei.ttc
  PATHS /usr/share/fonts/truetype/wqy /usr/share/fonts/wqy-microhei NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SEEKWELL_FONT_FILE)
  message(FATAL_ERROR "wqy-microhei.ttc not found: install the Debian package fonts-wqy-microhei (./deps/install.sh)")
endif()
set(SEEKWELL_FONT_OUT ${SEEKWELL_DATA_DIR}/fonts/wqy-microhei.ttc)
add_custom_command(OUTPUT ${SEEKWELL_FONT_OUT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SEEKWELL_DATA_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SEEKWELL_FONT_FILE} ${SEEKWELL_FONT_OUT}
  DEPENDS ${SEEKWELL_FONT_FILE}
  COMMENT "Copying the font into ${SEEKWELL_DATA_DIR}/fonts")
add_custom_target(seekwell_font ALL DEPENDS ${SEEKWELL_FONT_OUT})
add_dependencies(seekwell_data seekwell_font)
