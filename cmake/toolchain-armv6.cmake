# Cross-compiling the Linux program for 32-bit ARM from ARMv6 on (the Raspberry Pi 1 and
# Zero's ARM1176 and every later ARM processor in 32-bit mode) with Debian's
# arm-linux-gnueabi g++ (armel). Its C and C++ libraries are compiled for ARMv5TE, so
# they run there; the engine's own code is compiled for ARMv6K in ARM state, where the
# transposition table's 64-bit atomic accesses are inline (ldrexd/strexd) instead of
# library calls; under qemu-arm as a Cortex-A7 it searches as fast as an armhf (ARMv7)
# build in ARM state. Not for ARMv5TE processors (see the README's Platforms).
# Programs built here run under qemu-arm as an ARM1176 (-cpu arm1176), the oldest
# processor the program is for, with the ARM system libraries of /usr/arm-linux-gnueabi
# (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VESKAR_CROSS_PREFIX arm-linux-gnueabi)
set(VESKAR_QEMU qemu-arm)
set(VESKAR_QEMU_CPU arm1176)
set(CMAKE_CXX_FLAGS_INIT "-march=armv6kz -marm")
set(CMAKE_C_FLAGS_INIT "-march=armv6kz -marm")
# The atomics the ARMv5TE libraries leave to libatomic.
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-latomic")
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
