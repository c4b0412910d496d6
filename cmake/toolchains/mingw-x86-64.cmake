# A build for 64-bit Windows with Debian's mingw-w64, tests under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SLV_TARGET_TRIPLE x86_64-w64-mingw32)
set(SLV_WINE_PROGRAM wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
