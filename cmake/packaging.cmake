# Installation and the Debian package: the two programs, their man pages,
# the licence, and the examples (the sample game, systemd units).
# A Windows build makes the release zip instead. Both carry the JSON
# Schema of each JSON file the program writes.
set(SLV_JSON_SCHEMAS
    schemas/slvictor-ranking.schema.json schemas/slvictor-journal.schema.json schemas/slvictor-movers.schema.json
    schemas/slvictor-halloffame.schema.json)
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/packaging.cmake)
  return()
endif()
include(GNUInstallDirs)

set(SLV_MAINTAINER "slvictor maintainers <maintainers@slvictor.example.org>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(SLV_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

install(TARGETS slvictor slgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants man pages and changelogs compressed, without a time stamp in
# the gzip header so that two builds give the same package.
configure_file(cmake/debian/changelog.in changelog.Debian @ONLY)
find_program(SLV_GZIP gzip REQUIRED)
set(compressed)
foreach(source ${CMAKE_SOURCE_DIR}/docs/slvictor.1 ${CMAKE_SOURCE_DIR}/docs/slgame.1
               ${CMAKE_BINARY_DIR}/changelog.Debian)
  cmake_path(GET source FILENAME name)
  set(output ${CMAKE_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${SLV_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/slvictor.1.gz ${CMAKE_BINARY_DIR}/slgame.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The Debian-only files belong to the package alone, not to a plain
# `cmake --install`: their component is left out of a full installation
# and packaged together with the rest.
install(FILES ${CMAKE_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The licence in Debian's machine-readable form (it holds LICENSE's text).
install(FILES cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Lintian tags that do not apply to this package (the file says why).
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME slvictor
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${SLV_JSON_SCHEMAS} DESTINATION ${CMAKE_INSTALL_DATADIR}/slvictor/schemas)
install(FILES sample/sample.game docs/examples/slvictor.service docs/examples/slvictor.timer
              docs/examples/slvictor.opt
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME slvictor)
set(CPACK_PACKAGE_VENDOR "slvictor maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Star Lanes 3000 ranking and journal bulletins for BBS sysops")
set(CPACK_PACKAGE_DESCRIPTION [[slvictor reads the data files of the BBS door game Star Lanes 3000 and writes
ranking bulletins (by rank, by title or by a weighted value) and bulletins of
the game's daily journal, in plain ASCII, ANSI colour, PCBoard or WildCat
@-codes, Synchronet Ctrl-A codes and HTML pages for the board's web site.
It can declare the game over by a date or a score, write an end marker and
end with exit code 1 for the calling batch or timed event.
slgame builds and prints game data directories for testing.]])
set(CPACK_PACKAGE_CONTACT ${SLV_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SLV_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# One package of both components: the programs and the Debian-only files.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
# Depends from the libraries the programs really link (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
