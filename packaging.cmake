# A Debian package of the program and its manual page: cpack -G DEB in a
# build directory, best from the release preset (a static program that
# needs no libraries at all).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quendrix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quendrix project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "today's callers screen for Telegard 2.7 bulletin boards")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Quendrix keeps the ANSI screen of today's callers that a Telegard 2.7 board
 shows at logon: run after every call, it adds the caller who just left, with
 what the caller did, and rewrites the day's totals. It reads Telegard's
 STATUS.DAT, LASTON.DAT and SYSOP.LOG and never writes them.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quendrix project <quendrix@invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# Dependencies from the program itself: the C and C++ runtimes for a
# dynamic build, none for the static one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

# The systemd unit for the runner, naming the program where this install
# puts it. Written at install time, straight into the installed tree, since
# the prefix is known only then (cpack installs for /usr).
set(QUENDRIX_UNIT_IN ${CMAKE_CURRENT_SOURCE_DIR}/packaging/quendrix-watch@.service.in)
install(CODE "
  file(READ \"${QUENDRIX_UNIT_IN}\" unit)
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  if(DEFINED CPACK_PACKAGING_INSTALL_PREFIX)
    set(prefix \"\${CPACK_PACKAGING_INSTALL_PREFIX}\")
  endif()
  string(REPLACE \"@QUENDRIX_BINARY@\" \"\${prefix}/${CMAKE_INSTALL_BINDIR}/quendrix\" unit \"\${unit}\")
  set(dest \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/systemd/system/quendrix-watch@.service\")
  message(STATUS \"Installing: \${dest}\")
  file(WRITE \"\${dest}\" \"\${unit}\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${dest}\")
")

include(CPack)
