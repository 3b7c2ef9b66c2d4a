# Debian package of the installed tree: `cpack -G DEB` in the build folder,
# driven by scripts/package.sh. Depends comes from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "zmeter")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "zmeter developers")
set(CPACK_PACKAGE_CONTACT "zmeter developers <zmeter@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tester for thermoelectric (Peltier) cooler modules")
# The summary is the first line; CPack indents these lines below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"The desktop program and command-line tool of a ten-channel laboratory
Z-meter that measures resistance, figure of merit Z, dTmax and thermal time
constant of thermoelectric cooler modules, with corrections from a database
of cooler types, limits, a history with statistics, CSV export and printing,
and a KT8800 thermostat that steps the fixture through set points.
Includes simulated instruments.")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "science")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/zmeter")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_LIST_DIR}/../data/debian/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
