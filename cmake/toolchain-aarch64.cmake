# Cross-compiling the Linux program for 64-bit ARM (arm64, ARMv8-A and later: the
# Raspberry Pi 3, 4 and 5 under a 64-bit system, ARM servers and boards) with Debian's
# aarch64-linux-gnu g++. Programs built here run under qemu-aarch64 as a Cortex-A53
# (-cpu cortex-a53, the Pi 3's processor and the oldest the program is for), with the
# ARM system libraries of /usr/aarch64-linux-gnu (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VESKAR_CROSS_PREFIX aarch64-linux-gnu)
set(VESKAR_QEMU qemu-aarch64)
set(VESKAR_QEMU_CPU cortex-a53)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
