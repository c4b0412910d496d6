# The Windows release zip (cpack -G ZIP in a Windows build directory):
# slvictor-VERSION-win64.zip or -win32.zip, one folder SLVICTOR (unzipped
# to C:\ it is the C:\SLVICTOR of README.TXT's steps) that holds the two
# programs and, with CR LF line ends, the README for Windows, the manual
# page as text, the licence, the sample game and the timed event's batch
# with its options file. The batch finds SLVICTOR.EXE beside itself, so
# everything stays in one folder. The JSON Schemas, as they are, in its
# folder schemas.
set(texts
    "packaging/windows/README.TXT README.TXT"
    "LICENSE LICENSE.TXT"
    "sample/sample.game sample.game"
    "docs/examples/windows/SLEVENT.CMD SLEVENT.CMD"
    "docs/examples/windows/SLVICTOR.OPT SLVICTOR.OPT")
set(converted)
foreach(pair ${texts})
  separate_arguments(pair)
  list(GET pair 0 source)
  list(GET pair 1 name)
  set(output ${CMAKE_BINARY_DIR}/zip/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${source} -DOUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/windows/crlf.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} ${CMAKE_SOURCE_DIR}/cmake/windows/crlf.cmake
    VERBATIM)
  list(APPEND converted ${output})
endforeach()
find_program(SLV_GROFF groff REQUIRED)  # groff-base (./setup --cross)
set(manual ${CMAKE_BINARY_DIR}/zip/MANUAL.TXT)
add_custom_command(
  OUTPUT ${manual}
  COMMAND ${CMAKE_COMMAND} -DGROFF=${SLV_GROFF} -DIN=${CMAKE_SOURCE_DIR}/docs/slvictor.1 -DOUT=${manual}
          -P ${CMAKE_SOURCE_DIR}/cmake/windows/manual.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/slvictor.1 ${CMAKE_SOURCE_DIR}/cmake/windows/manual.cmake
  VERBATIM)
list(APPEND converted ${manual})
add_custom_target(windows_texts ALL DEPENDS ${converted})

install(TARGETS slvictor slgame RUNTIME DESTINATION SLVICTOR)
install(FILES ${converted} DESTINATION SLVICTOR)
install(FILES ${SLV_JSON_SCHEMAS} DESTINATION SLVICTOR/schemas)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(windows_bits win64)
else()
  set(windows_bits win32)
endif()
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME slvictor)
set(CPACK_PACKAGE_VENDOR "slvictor maintainers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Star Lanes 3000 ranking and journal bulletins for BBS sysops")
set(CPACK_PACKAGE_FILE_NAME slvictor-${PROJECT_VERSION}-${windows_bits})
# The folder is SLVICTOR, not the zip's name: README.TXT's steps name it.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
