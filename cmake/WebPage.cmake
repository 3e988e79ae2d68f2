# The browser build's page (./web.sh): ${CMAKE_BINARY_DIR}/page holds index.html, the game
# (seekwell.js + seekwell.wasm), the data package every run needs (seekwell.data, loaded by
# seekwell-data.js with the page's loading bar) and the scene bundles apart under
# data/bundles/crimescenes/, which the game fetches when a level needs one; the privacy and
# agreement pages under data/pages/, which the options open in a new tab.

set(SEEKWELL_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set(_web_src ${CMAKE_SOURCE_DIR}/web)
set_target_properties(seekwell PROPERTIES SUFFIX ".js")
target_link_options(seekwell PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=1
  -sFORCE_FILESYSTEM=1 -lidbfs.js
  # SDL2's audio calls emscripten helpers that this emscripten does not pull in by itself
  # (listed in a file: their names start with a dollar sign, which no build tool passes on).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web_src}/library-funcs.json
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString']"
  -sEXIT_RUNTIME=0
  --pre-js ${_web_src}/pre.js)
set_property(TARGET seekwell APPEND PROPERTY LINK_DEPENDS ${_web_src}/pre.js)

find_program(SEEKWELL_WEB_PYTHON NAMES python3 REQUIRED)
set(_packager /usr/share/emscripten/tools/file_packager.py)
add_custom_target(seekwell_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SEEKWELL_PAGE_DIR}/data/bundles
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_web_src}/index.html $<TARGET_FILE:seekwell>
          $<TARGET_FILE_DIR:seekwell>/seekwell.wasm ${SEEKWELL_PAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SEEKWELL_DATA_DIR}/bundles ${SEEKWELL_PAGE_DIR}/data/bundles
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${SEEKWELL_DATA_DIR}/pages ${SEEKWELL_PAGE_DIR}/data/pages
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${SEEKWELL_WEB_PYTHON} ${_packager} ${SEEKWELL_PAGE_DIR}/seekwell.data
          --preload ${SEEKWELL_DATA_DIR}@/data --exclude "*/bundles/*" --no-node
          --js-output=${SEEKWELL_PAGE_DIR}/seekwell-data.js
  DEPENDS seekwell seekwell_data ${_web_src}/index.html
  COMMENT "Assembling the page in ${SEEKWELL_PAGE_DIR}"
  VERBATIM)
