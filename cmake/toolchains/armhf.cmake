# A build for Debian's armhf with its cross compiler, arm-linux-gnueabihf-g++,
# whose programs and tests run under qemu-user (./setup --cross).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(SLV_TARGET_TRIPLE arm-linux-gnueabihf)
set(SLV_DEB_ARCH armhf)
set(SLV_TARGET_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
