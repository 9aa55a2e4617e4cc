# Cross-building quendrix.exe for 32-bit Windows on Debian with MinGW-w64
# (g++-mingw-w64-i686-posix): the Windows whose DOS subsystem runs Telegard
# and whose batch files can then start quendrix.exe themselves. `cmake
# --preset windows32` uses this file.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw i686-w64-mingw32)
set(wine_loader wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
