# Packaging: CPack makes a Debian package of what `cmake --install` installs (the two programs,
# their manual pages, the copyright file and changelog of packaging/, and the examples). Its
# dependencies are the runtime libraries alone, found by dpkg-shlibdeps in the programs
# themselves (from dpkg-dev; CPack also needs file(1)).
#
#     cpack --config build-release/CPackConfig.cmake -B build-release/package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillex")

# The package's maintainer, "Name <address>": the Maintainer field, and the signature of every
# changelog entry. Set it when you build a package to hand on:
#     cmake -B build-release -DPACKAGE_MAINTAINER="Ada Lovelace <ada@example.org>"
set(PACKAGE_MAINTAINER "Quillex maintainers <maintainers@quillex.invalid>"
    CACHE STRING "The Debian package's maintainer: Name <address>")
if(NOT PACKAGE_MAINTAINER MATCHES "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "PACKAGE_MAINTAINER must read \"Name <address>\": ${PACKAGE_MAINTAINER}")
endif()
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "PC text-screen file viewer and engine launcher for Linux terminals")
# The long description, below the summary; lines of at most 79 characters.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two programs of the Quillex educational product, made native for Linux
terminals. quillex-pager shows a plain text file on an exact replica of the
PC's 80x25 colour text screen, 21 lines a page, paged with PgDn, PgUp, Home
and End. quillex-launcher finds the product's engine file ENGINE.PDM, asking
for a disk swap until it is there, and has a small stand-in desktop run it.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The programs go in stripped, as Debian ships them; the build directory keeps its symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

include(CPack)
