# Cross-building quendrix.exe for 64-bit Windows on Debian with MinGW-w64
# (g++-mingw-w64-x86-64-posix). `cmake --preset windows` uses this file.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(wine_loader wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
