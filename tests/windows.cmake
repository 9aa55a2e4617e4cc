# The Windows build's tests: the unit tests that need nothing of a POSIX
# host, and the Windows side's own, cross-built with MinGW-w64 and run under
# wine (the toolchain file makes wine the emulator). GoogleTest is built from
# Debian's sources (package googletest), with this build's compiler; the
# end-to-end suite runs on the Linux side against quendrix.exe
# (QUENDRIX_UNDER_TEST).
set(QUENDRIX_GTEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources, built for the Windows tests")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUENDRIX_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
# GoogleTest is not held to this project's warnings.
set_target_properties(gtest gtest_main PROPERTIES COMPILE_OPTIONS "")

add_library(quendrix_telegard_writer_for_tests STATIC ${PROJECT_SOURCE_DIR}/tools/telegard_writer.cpp)
target_include_directories(quendrix_telegard_writer_for_tests PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(quendrix_telegard_writer_for_tests PUBLIC quendrix_core)

add_executable(unit_tests
  support/telegard_files.cpp
  support/expected_screen.cpp
  support/expected_plain.cpp
  support/reference_scan.cpp
  ${portable_unit_tests}
  unit/windows_files_test.cpp
)
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# GCC 12 warns of overlapping copies inside std::string that cannot happen
# (its bug 105329), in the tests' string building at -O2.
target_compile_options(unit_tests PRIVATE -Wno-restrict)
target_link_libraries(unit_tests PRIVATE quendrix_core quendrix_telegard_writer_for_tests gtest_main)
# Nothing of MinGW's runtime on the machine that runs them.
target_link_options(unit_tests PRIVATE -static)
# One process for all of them: wine starts once.
add_test(NAME windows.unit COMMAND unit_tests)
set_tests_properties(windows.unit PROPERTIES LABELS unit)
