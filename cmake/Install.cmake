# Where `cmake --install` puts the programs and their files, the usual Linux
# places under the prefix. The programs find share/zmeter through their own
# location (bin/../share/zmeter), so an installed tree can be moved.
include(GNUInstallDirs)

set(ZM_DATA_SUBDIR "${CMAKE_INSTALL_DATADIR}/zmeter")
# udev reads only /usr/lib/udev/rules.d and /etc/udev/rules.d; relative to the
# prefix so a package built for /usr lands there and a test install stays in
# its own tree.
set(ZM_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "udev rules folder, relative to the prefix")

if(TARGET zmeter)
  install(TARGETS zmeter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/linux/zmeter.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/linux/zmeter.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES data/linux/org.zmeter.zmeter.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES "${CMAKE_BINARY_DIR}/doc/zmeter.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(TARGETS zmeter-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES "${CMAKE_BINARY_DIR}/doc/zmeter-cli.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/linux/zmeter-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zmeter-cli)
install(FILES data/linux/60-zmeter.rules DESTINATION ${ZM_UDEV_RULES_DIR})
install(DIRECTORY data/sample/ DESTINATION ${ZM_DATA_SUBDIR})

# Debian wants manual pages and the changelog compressed (gzip -9n keeps the
# result the same from build to build).
find_program(ZM_GZIP gzip REQUIRED)
set(ZM_COMPRESSED_DOCS)
foreach(doc data/man/zmeter.1 data/man/zmeter-cli.1 data/debian/changelog)
  get_filename_component(name "${doc}" NAME)
  set(out "${CMAKE_BINARY_DIR}/doc/${name}.gz")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/doc"
    COMMAND ${ZM_GZIP} -9n -c "${CMAKE_SOURCE_DIR}/${doc}" > "${out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/${doc}" VERBATIM)
  list(APPEND ZM_COMPRESSED_DOCS "${out}")
endforeach()
add_custom_target(zm_compressed_docs ALL DEPENDS ${ZM_COMPRESSED_DOCS})

install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES "${CMAKE_BINARY_DIR}/doc/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.gz)
