# What both Windows toolchain files share: Debian's mingw-w64 compiler for
# SLV_TARGET_TRIPLE (the posix thread model, whose C++ runtime has every
# thread type), and wine to run what is built: ctest starts each test
# program through CMAKE_CROSSCOMPILING_EMULATOR (./setup --windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_CXX_COMPILER ${SLV_TARGET_TRIPLE}-g++-posix)
set(CMAKE_C_COMPILER ${SLV_TARGET_TRIPLE}-gcc-posix)
set(CMAKE_RC_COMPILER ${SLV_TARGET_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${SLV_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
find_program(SLV_WINE ${SLV_WINE_PROGRAM} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SLV_WINE})
