# The installed tree (GNUInstallDirs) and the Debian package built from it with CPack.
#   bin/orvix, bin/orvix-cli
#   lib/orvix/libVeskDevice.so, lib/orvix/liborvix_webpage.so   private, found relative to bin/
#   share/orvix/Config, share/orvix/Skin                          shipped texts, defaults, skin
#   share/applications, share/icons, share/metainfo, share/man    the desktop's entry points
# The recorder emulator and the test tools stay in the build tree.
set(ORVIX_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ORVIX_APP_ID com.vesk.orvix)

install(TARGETS orvix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS VeskDevice LIBRARY DESTINATION ${ORVIX_INSTALL_PRIVATE_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/Config/VeskLang.ini ${PROJECT_SOURCE_DIR}/Config/VeskSet.ini
        DESTINATION ${ORVIX_INSTALL_DATADIR}/Config)
install(FILES ${CMAKE_BINARY_DIR}/packaging/orvix-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${ORVIX_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvix)

if(NOT ORVIX_CORE_ONLY)
    install(TARGETS orvix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(TARGET orvix_webpage)
        install(TARGETS orvix_webpage LIBRARY DESTINATION ${ORVIX_INSTALL_PRIVATE_LIBDIR})
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/Skin/Office2007.qss DESTINATION ${ORVIX_INSTALL_DATADIR}/Skin)
    install(FILES ${ORVIX_PACKAGING_DIR}/${ORVIX_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${ORVIX_PACKAGING_DIR}/${ORVIX_APP_ID}.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
    install(FILES ${ORVIX_PACKAGING_DIR}/${ORVIX_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/orvix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Manual pages and the changelog, compressed the way Debian wants them (no name or time stamp in
# the gzip header, so the package builds the same twice).
set(ORVIX_COMPRESSED)
foreach(doc orvix.1 orvix-cli.1 changelog)
    set(out ${CMAKE_BINARY_DIR}/packaging/${doc}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
        COMMAND gzip -9nc ${ORVIX_PACKAGING_DIR}/${doc} > ${out}
        DEPENDS ${ORVIX_PACKAGING_DIR}/${doc} VERBATIM)
    list(APPEND ORVIX_COMPRESSED ${out})
endforeach()
add_custom_target(orvix_packaging_docs ALL DEPENDS ${ORVIX_COMPRESSED})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvix)
set(CPACK_PACKAGE_VENDOR Vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vesk <support@vesk.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "manager of the Orvix telephone call recorders")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvix Call Manager finds the recorder's SD card as soon as it is mounted,\n\
lists the calls by category, plays recordings, backs them up into a folder\n\
tree, exports them to WAV and to a spreadsheet, and edits the recorder's\n\
settings and phone book. orvix-cli does the same from a shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Mail and workbooks are handed over through xdg-utils; udisks2 reports cards as they come.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, udisks2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
