# A build for Debian's arm64 with its cross compiler, aarch64-linux-gnu-g++,
# whose programs and tests run under qemu-user (./setup --cross).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SLV_TARGET_TRIPLE aarch64-linux-gnu)
set(SLV_DEB_ARCH arm64)
set(SLV_TARGET_LOADER ld-linux-aarch64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
