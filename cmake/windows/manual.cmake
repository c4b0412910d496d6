# Writes the manual page IN as plain ASCII text with CR LF line ends to
# OUT, the zip's MANUAL.TXT: Windows has no man, and the page is the full
# reference there too.
#   cmake -DGROFF=groff -DIN=slvictor.1 -DOUT=MANUAL.TXT -P manual.cmake
# -P-c -P-b -P-u -P-o: no escape codes and no overstriking, only text.
execute_process(
  COMMAND ${GROFF} -t -man -Tascii -rLL=78n -P-c -P-b -P-u -P-o ${IN}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE problems
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff could not format ${IN}: ${result} ${problems}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
