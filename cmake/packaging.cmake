# Installation and the Debian package: the two programs and the man page.
include(GNUInstallDirs)

install(TARGETS slvictor slgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants man pages compressed, without a time stamp in the gzip header
# so that two builds give the same package.
set(SLV_MAN_SOURCE ${CMAKE_SOURCE_DIR}/docs/slvictor.1)
find_program(SLV_GZIP gzip)
if(SLV_GZIP)
  set(SLV_MAN_PAGE ${CMAKE_BINARY_DIR}/slvictor.1.gz)
  add_custom_command(
    OUTPUT ${SLV_MAN_PAGE}
    COMMAND ${SLV_GZIP} -9 -n -c ${SLV_MAN_SOURCE} > ${SLV_MAN_PAGE}
    DEPENDS ${SLV_MAN_SOURCE}
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${SLV_MAN_PAGE})
else()
  set(SLV_MAN_PAGE ${SLV_MAN_SOURCE})
endif()
install(FILES ${SLV_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME slvictor)
set(CPACK_PACKAGE_VENDOR "slvictor maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Star Lanes 3000 ranking and journal bulletins for BBS sysops")
set(CPACK_PACKAGE_DESCRIPTION [[slvictor reads the data files of the BBS door game Star Lanes 3000 and writes
ranking bulletins (by rank, by title or by a weighted value) and bulletins of
the game's daily journal, in plain ASCII, ANSI colour and PCBoard or WildCat
@-codes. It can declare the game over by a date or a score, write an end
marker and end with exit code 1 for the calling batch or timed event.
slgame builds and prints game data directories for testing.]])
set(CPACK_PACKAGE_CONTACT "slvictor maintainers <sysop@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "slvictor maintainers <sysop@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the programs really link (needs dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
