# Cross-building quendrix.exe for 64-bit Windows on Debian with MinGW-w64
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread
# needs). `cmake --preset windows` uses this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here run under wine (ctest, and the discovery of a
# test program's cases).
find_program(QUENDRIX_WINE NAMES wine wine64)
if(QUENDRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDRIX_WINE})
endif()
