# What every Debian cross toolchain file shares: the compiler and the C
# library of SLV_TARGET_TRIPLE, and qemu to run what is built (ctest starts
# each test program through CMAKE_CROSSCOMPILING_EMULATOR).
#
# qemu starts the cross toolchain's dynamic loader, which loads the program
# with the toolchain's libraries: no target packages of the machine are
# needed, and no binfmt registration. qemu's -L would instead lay the cross
# root over the whole file tree, "/" included, and a case-insensitive
# lookup from "/" would list the wrong directory. -U keeps the host's
# preloads (faketime's) out of the target program, which could not load
# them, while they still date the emulator's own clock calls.
set(CMAKE_CXX_COMPILER ${SLV_TARGET_TRIPLE}-g++)
set(CMAKE_C_COMPILER ${SLV_TARGET_TRIPLE}-gcc)
# The cross toolchain's root, then the machine's own for Debian's multiarch
# packages of the target (libgtest-dev:<arch>), which lie in
# /usr/lib/<triple> only.
set(CMAKE_FIND_ROOT_PATH /usr/${SLV_TARGET_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${SLV_TARGET_TRIPLE})

# The package's Architecture (cmake/packaging.cmake).
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SLV_DEB_ARCH})

string(REGEX REPLACE "^(arm|aarch64|s390x).*" "\\1" qemu_arch ${SLV_TARGET_TRIPLE})
find_program(SLV_QEMU qemu-${qemu_arch} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SLV_QEMU} -U LD_PRELOAD /usr/${SLV_TARGET_TRIPLE}/lib/${SLV_TARGET_LOADER}
                                   --library-path /usr/${SLV_TARGET_TRIPLE}/lib)
