# A build for 32-bit Windows (where DOS doors still run natively) with
# Debian's mingw-w64, tests under wine (its 32-bit part, wine32:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SLV_TARGET_TRIPLE i686-w64-mingw32)
set(SLV_WINE_PROGRAM wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
