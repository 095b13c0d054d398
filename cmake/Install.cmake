# Installation: the program folder (the program, its libraries, the office module, the pointer
# files and the sample decks together, where the program looks for them) in lib/slidevane, a
# bin/slidevane link to it, a desktop entry, the icon in the hicolor theme and AppStream
# metadata, the manual page, and the package's copyright and changelog. `cpack` makes a Debian
# package of the same (scripts/package.sh).

set(SLIDEVANE_APP_ID com.kestrova.Slidevane)
# The desktop entry is named so that it sorts after libreoffice-impress.desktop: the desktop's
# default for a presentation type is the first entry of mimeinfo.cache (sorted by name), so the
# office stays the default and Slidevane is offered under "Open With" only.
set(SLIDEVANE_DESKTOP_ID slidevane)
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
slidevane_precompiled_headers(PROGRAM draw_icons)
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
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SLIDEVANE_APP_ID}.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SLIDEVANE_DESKTOP_ID}.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${SLIDEVANE_APP_ID}.metainfo.xml
        DESTINATION share/metainfo)
# Named as the desktop entry: update-mime then makes no mailcap rule of it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/slidevane.mime
        DESTINATION lib/mime/packages RENAME ${SLIDEVANE_DESKTOP_ID})

# The manual page and the package's changelog, compressed as Debian keeps them.
set(SLIDEVANE_DOC_DIR ${CMAKE_BINARY_DIR}/packaging)
foreach(doc slidevane.1 changelog.Debian)
    add_custom_command(
        OUTPUT ${SLIDEVANE_DOC_DIR}/${doc}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${SLIDEVANE_DOC_DIR}
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/packaging/${doc}
                ${SLIDEVANE_DOC_DIR}/${doc}.gz
        DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${doc}
        VERBATIM)
endforeach()
add_custom_target(slidevane_docs ALL
    DEPENDS ${SLIDEVANE_DOC_DIR}/slidevane.1.gz ${SLIDEVANE_DOC_DIR}/changelog.Debian.gz)
install(FILES ${SLIDEVANE_DOC_DIR}/slidevane.1.gz DESTINATION share/man/man1)
# The README too: every failure box points to its section "Reporting problems".
install(FILES ${SLIDEVANE_DOC_DIR}/changelog.Debian.gz ${CMAKE_SOURCE_DIR}/packaging/copyright
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/slidevane)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION share/lintian/overrides RENAME slidevane)

# The Debian package: its dependencies come from the libraries' own (dpkg-shlibdeps) and the
# office, its sandbox and the fonts the program relies on (URW Gothic stands in for Century
# Gothic); the CJK and symbol fonts are recommended: large, but without them Japanese, Chinese
# and Korean text and many symbols are drawn as empty boxes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME slidevane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_CONTACT "Slidevane developers <support@slidevane.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "save the slides of presentations as JPEG images, in bulk")
# CPack puts the summary in front as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Slidevane builds an ordered list of presentations (PowerPoint and
OpenDocument), and saves one JPEG image per slide, the image of one chosen
slide, or all slides of a presentation joined into one image. It has a
window and a command line for scripts. LibreOffice Impress, run in the
background in a sandbox with a private profile, draws the slides.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# A Debian revision, as packaging/changelog.Debian has it.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR} ${LIBREOFFICE_PROGRAM_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-impress, bubblewrap, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-liberation2, fonts-dejavu-core, fonts-urw-base35, fonts-opensymbol")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk, fonts-symbola, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
include(CPack)
