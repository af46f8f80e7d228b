# 32-bit ARM with software floating point (Debian armel), which also runs on
# the ARMv6 of a Raspberry Pi 1 or Zero, where armhf's ARMv7 code does not.
#   cmake -S . -B build-armel --toolchain cmake/toolchains/arm-linux-gnueabi.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEL_TRIPLET arm-linux-gnueabi)
set(QUORVEL_QEMU_CPU arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
