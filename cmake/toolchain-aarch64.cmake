# Cross-compiling the Linux program for 64-bit ARM (arm64, ARMv8-A and later: the
# Raspberry Pi 3, 4 and 5 under a 64-bit system, ARM servers and boards) with Debian's
# aarch64-linux-gnu g++. Programs built here run under qemu-aarch64 as a Cortex-A53
# (-cpu cortex-a53, the Pi 3's processor and the oldest the program is for), with the
# ARM system libraries of /usr/aarch64-linux-gnu (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VESKAR_ARM_PREFIX aarch64-linux-gnu)
find_program(VESKAR_ARM_CXX NAMES ${VESKAR_ARM_PREFIX}-g++ REQUIRED)
find_program(VESKAR_ARM_CC NAMES ${VESKAR_ARM_PREFIX}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${VESKAR_ARM_CXX})
set(CMAKE_C_COMPILER ${VESKAR_ARM_CC})

set(CMAKE_FIND_ROOT_PATH /usr/${VESKAR_ARM_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VESKAR_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(VESKAR_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESKAR_QEMU_AARCH64} -cpu cortex-a53 -L /usr/${VESKAR_ARM_PREFIX})
endif()

set(VESKAR_PLATFORM posix CACHE STRING "Platform layer: posix or windows" FORCE)
