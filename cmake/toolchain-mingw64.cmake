# Cross-compiling the Windows program (64-bit) with Debian's MinGW-w64 g++. The engine
# starts its own threads with the Windows runtime; the posix-threads variant of the
# compiler is used because GoogleTest needs std::mutex, which the win32 variant of
# this compiler lacks. Its thread library is linked in statically like the rest.
# Programs built here run on Linux under wine (CMAKE_CROSSCOMPILING_EMULATOR), which
# is how the unit tests are discovered and run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VESKAR_MINGW_PREFIX x86_64-w64-mingw32)
find_program(VESKAR_MINGW_CXX NAMES ${VESKAR_MINGW_PREFIX}-g++-posix ${VESKAR_MINGW_PREFIX}-g++ REQUIRED)
find_program(VESKAR_MINGW_CC NAMES ${VESKAR_MINGW_PREFIX}-gcc-posix ${VESKAR_MINGW_PREFIX}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${VESKAR_MINGW_CXX})
set(CMAKE_C_COMPILER ${VESKAR_MINGW_CC})
set(CMAKE_RC_COMPILER ${VESKAR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VESKAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A Windows user needs nothing installed: the C++ runtime is linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(VESKAR_WINE NAMES wine64 wine)
if(VESKAR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VESKAR_WINE})
endif()

set(VESKAR_PLATFORM windows CACHE STRING "Platform layer: posix or windows" FORCE)
