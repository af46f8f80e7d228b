# 32-bit ARMv7 with hardware floating point (Debian armhf): a Raspberry Pi 2
# or 3 with a 32-bit system.
#   cmake -S . -B build-armhf --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEL_TRIPLET arm-linux-gnueabihf)
set(QUORVEL_QEMU_CPU arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
