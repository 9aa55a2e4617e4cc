# What the two MinGW-w64 toolchain files share; each sets `mingw`, the
# compilers' prefix, and CMAKE_SYSTEM_PROCESSOR first. The -posix
# compilers: std::thread needs their thread model.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here run under wine (ctest, and the discovery of a
# test program's cases): `wine_loader`, set by each toolchain file, is the
# loader for its programs. With 32-bit wine installed too, Debian's `wine`
# starts a 64-bit program through start.exe, in a process of its own; the
# 64-bit loader (in /usr/lib/wine, off the PATH) runs it in its own.
find_program(QUENDRIX_WINE NAMES ${wine_loader} wine PATHS /usr/lib/wine)
if(QUENDRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUENDRIX_WINE})
endif()
