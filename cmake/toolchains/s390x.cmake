# A build for Debian's s390x with its cross compiler, s390x-linux-gnu-g++,
# whose programs and tests run under qemu-user (./setup --cross).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SLV_TARGET_TRIPLE s390x-linux-gnu)
set(SLV_DEB_ARCH s390x)
set(SLV_TARGET_LOADER ld64.so.1)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
