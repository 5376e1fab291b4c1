# What `cmake --install` puts where, and the Debian package cpack makes of it:
# the two programs, their manual pages and the README. The package's
# dependencies are the run-time libraries the programs link, as
# dpkg-shlibdeps finds them; nothing needed only to build them.
include(GNUInstallDirs)

install(TARGETS eqplot eqtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/eqplot.1 ${CMAKE_SOURCE_DIR}/docs/man/eqtool.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME eqplot)
set(CPACK_PACKAGE_VENDOR "eqplot")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plotter of implicit integer equations, with eqtool")
# One string: the lines of a list would be joined by ";".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "eqplot keeps a list of equations in x and y and draws every whole-number point at\n"
  "which each holds, in the terminal (kitty, sixel or block symbols) or a window.\n"
  "eqtool edits the list, evaluates equations and renders the picture from scripts.")
set(CPACK_PACKAGE_CONTACT "eqplot developers <eqplot@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY eqplot)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package built, unpacked into a temporary root and run from there. Only
# in a plain build: a sanitizer build's programs need its runtime beside them.
# scripts/setup installs what it needs (dpkg-dev, file for cpack, man-db).
if(NOT EQPLOT_SANITIZE AND NOT EQPLOT_TSAN)
  add_test(NAME package_deb COMMAND ${CMAKE_SOURCE_DIR}/scripts/package-test ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES TIMEOUT 300)
endif()
