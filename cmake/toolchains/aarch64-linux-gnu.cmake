# 64-bit ARM (Debian arm64): a Raspberry Pi 3, 4 or 5 with a 64-bit system.
#   cmake -S . -B build-arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVEL_TRIPLET aarch64-linux-gnu)
set(QUORVEL_QEMU_CPU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
