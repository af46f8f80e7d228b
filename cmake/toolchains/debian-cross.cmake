# What every cross build here shares: Debian's cross compilers for the
# target named by QUORVEL_TRIPLET, and the target's libraries and .pc files
# from multiarch (dpkg --add-architecture ARCH; apt-get install PACKAGE:ARCH).
# Set in the toolchain file, not on the command line: CMake reads the file
# again for every try_compile, where a -D value does not reach.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORVEL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVEL_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${QUORVEL_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Tests and test discovery run the target's programs under qemu-user.
find_program(QUORVEL_QEMU_USER NAMES qemu-${QUORVEL_QEMU_CPU}-static qemu-${QUORVEL_QEMU_CPU})
if(QUORVEL_QEMU_USER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU_USER})
endif()
