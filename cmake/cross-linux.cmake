# What the Linux cross toolchain files share: Debian's cross compiler of the target
# VESKAR_CROSS_PREFIX (e.g. aarch64-linux-gnu), the target's system folder
# /usr/<prefix> for libraries and headers, and qemu-user as CMake's cross-compiling
# emulator (VESKAR_QEMU: its program name, e.g. qemu-aarch64) posing as the processor
# VESKAR_QEMU_CPU, the oldest the program is for. Set those three, then include this.
set(CMAKE_SYSTEM_NAME Linux)

find_program(VESKAR_CROSS_CXX NAMES ${VESKAR_CROSS_PREFIX}-g++ REQUIRED)
find_program(VESKAR_CROSS_CC NAMES ${VESKAR_CROSS_PREFIX}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${VESKAR_CROSS_CXX})
set(CMAKE_C_COMPILER ${VESKAR_CROSS_CC})

set(CMAKE_FIND_ROOT_PATH /usr/${VESKAR_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VESKAR_QEMU_PROGRAM NAMES ${VESKAR_QEMU} ${VESKAR_QEMU}-static)
if(VESKAR_QEMU_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESKAR_QEMU_PROGRAM} -cpu ${VESKAR_QEMU_CPU} -L /usr/${VESKAR_CROSS_PREFIX})
endif()

set(VESKAR_PLATFORM posix CACHE STRING "Platform layer: posix or windows" FORCE)
