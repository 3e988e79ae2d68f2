# The crime-scene bundles, built at build time by tools/scenes/build_scenes.py from the recipes
# in content/scenes (room and furniture shapes, item lists, our own SVG) and the public-domain
# clip art of Debian's openclipart-svg, into ${SEEKWELL_DATA_DIR}/bundles/crimescenes/<name>.
# Runs again only when a recipe or the tool changes. Rasterised SVGs and finished bundles are
# cached in one folder shared by every build folder (build/content-cache): the art is rendered
# once, and a second build folder takes the bundles the first one built from the same inputs.
#
# The validator (tools/validate/validate_content.py) runs as a test: it checks the bundles and
# the level tables and writes a contact sheet per scene into ${CMAKE_BINARY_DIR}/content-report;
# it reads the builder's layout records from ${CMAKE_BINARY_DIR}/content/layout. Its checks have
# their own small failing scenes (tools/validate/test_validate.py). A run over exactly the inputs
# another build folder's run passed with (same bundles, tables and checker) says so and stops.

find_program(SEEKWELL_SCENE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SEEKWELL_SCENE_PYTHON)
  find_program(SEEKWELL_SCENE_PYTHON NAMES python3 REQUIRED)
endif()

set(SEEKWELL_CONTENT_CACHE ${CMAKE_SOURCE_DIR}/build/content-cache CACHE PATH
    "Cache of rasterised scene art, shared by the build folders")
set(SEEKWELL_SCENE_DIR ${SEEKWELL_DATA_DIR}/bundles/crimescenes)
set(SEEKWELL_SCENE_LAYOUT_DIR ${CMAKE_BINARY_DIR}/content/layout)
set(_scene_tool ${CMAKE_SOURCE_DIR}/tools/scenes/build_scenes.py)

file(GLOB _scene_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/scenes/*.json)
file(GLOB _scene_inputs CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/content/scenes/*.tsv
  ${CMAKE_SOURCE_DIR}/content/scenes/svg/*.svg
  ${CMAKE_SOURCE_DIR}/tools/scenes/*.py)
set(_scene_outputs ${CMAKE_BINARY_DIR}/content/crimescenes.stamp)
foreach(_recipe IN LISTS _scene_recipes)
  get_filename_component(_scene ${_recipe} NAME_WE)
  list(APPEND _scene_outputs ${SEEKWELL_SCENE_DIR}/${_scene} ${SEEKWELL_SCENE_LAYOUT_DIR}/${_scene}.layout.json)
endforeach()
list(LENGTH _scene_recipes SEEKWELL_SCENE_COUNT)

cmake_host_system_information(RESULT _scene_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(_scene_cores GREATER 4)
  set(_scene_cores 4)
endif()

add_custom_command(
  OUTPUT ${_scene_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/content
  COMMAND ${SEEKWELL_SCENE_PYTHON} ${_scene_tool} --out ${SEEKWELL_SCENE_DIR} --cache ${SEEKWELL_CONTENT_CACHE}
          --jobs ${_scene_cores} --layout ${SEEKWELL_SCENE_LAYOUT_DIR} --stamp ${CMAKE_BINARY_DIR}/content/crimescenes.stamp
  DEPENDS ${_scene_recipes} ${_scene_inputs}
  COMMENT "Building the crime-scene bundles into ${SEEKWELL_SCENE_DIR}"
  VERBATIM)
add_custom_target(seekwell_scenes DEPENDS ${_scene_outputs})
add_dependencies(seekwell_data seekwell_scenes)

if(SEEKWELL_TESTS)
  enable_testing()
  add_test(NAME content_validator
    COMMAND ${SEEKWELL_SCENE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/validate/validate_content.py
            --data ${SEEKWELL_DATA_DIR} --sheets ${CMAKE_BINARY_DIR}/content-report
            --contents ${CMAKE_SOURCE_DIR}/content/data/crimescenes_contents.json
            --min-scenes ${SEEKWELL_SCENE_COUNT}
            --recipes ${CMAKE_SOURCE_DIR}/content/scenes --layout ${SEEKWELL_SCENE_LAYOUT_DIR}
            --cache ${SEEKWELL_CONTENT_CACHE})
  set_tests_properties(content_validator PROPERTIES TIMEOUT 300)
  add_test(NAME content_validator_checks
    COMMAND ${SEEKWELL_SCENE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/validate/test_validate.py)
  set_tests_properties(content_validator_checks PROPERTIES TIMEOUT 120)
endif()
