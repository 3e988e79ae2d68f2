# Installing the game (GNU install folders) and its Debian package (CPack).
#
#   bin/seekwell                     the executable; it finds ../share/seekwell by itself
#   share/seekwell/                  the data folder
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/man/man6/
#
# `cmake --install BUILD --prefix DIR` installs anywhere; `cpack -G DEB` in a build folder makes
# seekwell_VERSION_ARCH.deb for /usr (see package.sh).

set(SEEKWELL_APP_ID net.korvix.seekwell)
set(SEEKWELL_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(SEEKWELL_GENERATED ${CMAKE_BINARY_DIR}/packaging)
# The package is made from what the build already made: cpack then installs without building.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Icons at the sizes menus ask for, drawn from our own SVG at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(SEEKWELL_ICON_PNGS)
foreach(size IN ITEMS 48 128 256)
  set(png ${SEEKWELL_GENERATED}/icons/${size}/seekwell.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SEEKWELL_GENERATED}/icons/${size}
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${SEEKWELL_PACKAGING}/seekwell.svg
    DEPENDS ${SEEKWELL_PACKAGING}/seekwell.svg
    COMMENT "Drawing the ${size} px icon")
  list(APPEND SEEKWELL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, made from --help.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(SEEKWELL_MANPAGE ${SEEKWELL_GENERATED}/seekwell.6.gz)
add_custom_command(OUTPUT ${SEEKWELL_MANPAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SEEKWELL_GENERATED}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/manpage/manpage.py $<TARGET_FILE:seekwell>
          ${PROJECT_VERSION} ${SEEKWELL_MANPAGE}
  DEPENDS seekwell ${CMAKE_SOURCE_DIR}/tools/manpage/manpage.py
  COMMENT "Writing the manual page from --help")
add_custom_target(seekwell_desktop_files ALL DEPENDS ${SEEKWELL_ICON_PNGS} ${SEEKWELL_MANPAGE})

configure_file(${SEEKWELL_PACKAGING}/${SEEKWELL_APP_ID}.metainfo.xml.in
  ${SEEKWELL_GENERATED}/${SEEKWELL_APP_ID}.metainfo.xml @ONLY)

install(TARGETS seekwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${SEEKWELL_DATA_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/seekwell)
install(FILES ${SEEKWELL_PACKAGING}/${SEEKWELL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SEEKWELL_PACKAGING}/seekwell.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${SEEKWELL_GENERATED}/${SEEKWELL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SEEKWELL_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seekwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Seekwell developers")
# The maintainers' address of the repository; the game has no web site of its own yet, so no Homepage.
set(CPACK_PACKAGE_CONTACT "The Seekwell developers <maintainers@users.noreply.c-seed-69125668.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual hidden-object game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "casual hidden-object game
 Each level shows a large illustrated crime scene: pan and zoom the picture and
 click the items that the panel of wanted items asks for before the timer runs
 out. Combos, hints, bomb and silhouette levels, coins and lives.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the shared libraries the executable links, as Debian's own packages name them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The font ships in the data folder; the system's copy is what the game falls back to when that
# copy is damaged.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
include(CPack)
