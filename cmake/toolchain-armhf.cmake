# Cross-compiling the Linux program for 32-bit ARM (armhf) with Debian's
# arm-linux-gnueabihf g++. Programs built here run under qemu-arm with the ARM
# system libraries of /usr/arm-linux-gnueabihf (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(VESKAR_ARM_PREFIX arm-linux-gnueabihf)
find_program(VESKAR_ARM_CXX NAMES ${VESKAR_ARM_PREFIX}-g++ REQUIRED)
find_program(VESKAR_ARM_CC NAMES ${VESKAR_ARM_PREFIX}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${VESKAR_ARM_CXX})
set(CMAKE_C_COMPILER ${VESKAR_ARM_CC})

set(CMAKE_FIND_ROOT_PATH /usr/${VESKAR_ARM_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VESKAR_QEMU_ARM NAMES qemu-arm qemu-arm-static)
if(VESKAR_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESKAR_QEMU_ARM} -L /usr/${VESKAR_ARM_PREFIX})
endif()

set(VESKAR_PLATFORM posix CACHE STRING "Platform layer: posix or windows" FORCE)
