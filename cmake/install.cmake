# What `cmake --install` puts where, and the Debian package cpack makes of it:
# the two programs, their manual pages (compressed, as Debian keeps them),
# the README with the copyright file and changelog, the desktop entry with
# its icon and AppStream metadata, and both programs' completions for bash,
# zsh and fish where each shell looks. The package's dependencies are the
# run-time libraries the programs link, as dpkg-shlibdeps finds them;
# nothing needed only to build them.
include(GNUInstallDirs)

# gzip -n: no name or time stamp in the header, so the same page always
# gives the same bytes.
set(eq_gz)
foreach(f docs/man/eqplot.1 docs/man/eqtool.1 data/changelog)
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gz/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gz
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/${f} > ${CMAKE_BINARY_DIR}/gz/${name}.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/${f} VERBATIM)
  list(APPEND eq_gz ${CMAKE_BINARY_DIR}/gz/${name}.gz)
endforeach()
add_custom_target(eq_compressed ALL DEPENDS ${eq_gz})

set(data ${CMAKE_SOURCE_DIR}/data)
install(TARGETS eqplot eqtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_BINARY_DIR}/gz/eqplot.1.gz ${CMAKE_BINARY_DIR}/gz/eqtool.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${data}/copyright ${CMAKE_BINARY_DIR}/gz/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${data}/eqplot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data}/eqplot.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${data}/example.c_seed_4323606d.eqplot.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data}/completions/eqplot.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME eqplot)
install(FILES ${data}/completions/eqtool.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME eqtool)
install(FILES ${data}/completions/_eqplot ${data}/completions/_eqtool
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${data}/completions/eqplot.fish ${data}/completions/eqtool.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

set(CPACK_PACKAGE_NAME eqplot)
set(CPACK_PACKAGE_VENDOR "eqplot")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plotter of implicit integer equations, with eqtool")
# One string: the lines of a list would be joined by ";".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "eqplot keeps a list of equations in x and y and draws every whole-number\n"
  "point at which each holds, in the terminal (kitty, sixel or block symbols)\n"
  "or a window. eqtool edits the list, evaluates equations and renders the\n"
  "picture as PNG, PPM or SVG from scripts.")
# The address the project's own commits are made with.
set(CPACK_PACKAGE_CONTACT "eqplot maintainers <maintainers@users.noreply.c-seed-4323606d.example>")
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
