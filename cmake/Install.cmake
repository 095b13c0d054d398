# Installation: the program folder (the program, its libraries, the office module, the pointer
# files and the sample decks together, where the program looks for them) in lib/slidevane, a
# bin/slidevane link to it, a desktop entry, the icon in the hicolor theme and AppStream
# metadata. `cpack` makes a Debian package of the same (scripts/package.sh).

set(SLIDEVANE_APP_ID com.kestrova.Slidevane)
set(SLIDEVANE_INSTALL_PROGRAM_DIR lib/slidevane)

# Installed, the libraries are found beside the program; the office module also finds the
# office's own UNO libraries.
set(SLIDEVANE_OWN_TARGETS slidevane slidevane_common slidevane_platform slidevane_export
    slidevane_filelist slidevane_mainwindow slidevane_commandline)
set_target_properties(${SLIDEVANE_OWN_TARGETS} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(slidevane_office PROPERTIES
    INSTALL_RPATH "$ORIGIN;${LIBREOFFICE_PROGRAM_DIR}")
install(TARGETS ${SLIDEVANE_OWN_TARGETS} slidevane_office
        RUNTIME DESTINATION ${SLIDEVANE_INSTALL_PROGRAM_DIR}
        LIBRARY DESTINATION ${SLIDEVANE_INSTALL_PROGRAM_DIR}
        NAMELINK_SKIP)
install(FILES ${SLIDEVANE_PROGRAM_DIR}/HAND-M.CUR ${SLIDEVANE_PROGRAM_DIR}/drag.ico
        DESTINATION ${SLIDEVANE_INSTALL_PROGRAM_DIR})
install(DIRECTORY ${SLIDEVANE_SAMPLES_DIR} DESTINATION ${SLIDEVANE_INSTALL_PROGRAM_DIR})
install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK ../${SLIDEVANE_INSTALL_PROGRAM_DIR}/slidevane \"\${bin}/slidevane\" SYMBOLIC)
")

# The icon, drawn by the program's own code at the usual sizes.
add_executable(draw_icons ${CMAKE_SOURCE_DIR}/tools/draw_icons.cpp)
target_link_libraries(draw_icons PRIVATE slidevane_platform)
set(SLIDEVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
add_custom_command(
    OUTPUT ${SLIDEVANE_ICON_DIR}/256x256/apps/${SLIDEVANE_APP_ID}.png
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:draw_icons> ${SLIDEVANE_ICON_DIR} ${SLIDEVANE_APP_ID}
    DEPENDS draw_icons
    COMMENT "Drawing the program's icon"
    VERBATIM)
add_custom_target(slidevane_icons ALL
    DEPENDS ${SLIDEVANE_ICON_DIR}/256x256/apps/${SLIDEVANE_APP_ID}.png)
install(DIRECTORY ${SLIDEVANE_ICON_DIR} DESTINATION share/icons)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SLIDEVANE_APP_ID}.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SLIDEVANE_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)

# The Debian package: its dependencies come from the libraries' own (dpkg-shlibdeps) and the
# office, its sandbox and the fonts the program relies on (URW Gothic stands in for Century
# Gothic); the CJK and symbol fonts are recommended: large, but without them Japanese, Chinese
# and Korean text and many symbols are drawn as empty boxes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidevane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_CONTACT "Slidevane developers <support@slidevane.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Save the slides of presentations as JPEG images, in bulk")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR} ${LIBREOFFICE_PROGRAM_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-impress, bubblewrap, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-liberation2, fonts-dejavu-core, fonts-urw-base35")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, fonts-symbola, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
