# A Debian package of the program, ansiview and their manual pages, with the
# copyright file and changelog Debian asks for: cpack -G DEB in a build
# directory, best from the release preset (a static quendrix; ansiview
# links libvterm and libpng, which the package then depends on).
if(WIN32)
  # For Windows a ZIP: quendrix.exe, README.TXT, QUENDRIX.BAT, QUENDRIX.XML
  # and LICENSE.TXT, without a folder around them, so that unpacked into the
  # board's directory quendrix.exe is where the batch lines call it.
  # quendrix-1.0-win64.zip from the windows build, quendrix-1.0-win32.zip
  # from the windows32 build: cpack -G ZIP.
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_NAME "quendrix")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_VENDOR "The Quendrix project")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME "quendrix-${PROJECT_VERSION}-win64")
  else()
    set(CPACK_PACKAGE_FILE_NAME "quendrix-${PROJECT_VERSION}-win32")
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "quendrix")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Quendrix project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "today's callers screen for Telegard 2.7 bulletin boards")
# cpack puts one blank before every line of the long description; "." is
# its empty line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Quendrix keeps the ANSI screen of today's callers that a Telegard 2.7 board
shows at logon: run after every call, it adds the caller who just left, with
what the caller did, and rewrites the day's totals. It reads Telegard's
STATUS.DAT, LASTON.DAT and SYSOP.LOG and never writes them.
.
The package also holds ansiview, which shows a callers screen as a caller's
80-column terminal shows it, as text or as a picture.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Quendrix project <quendrix@example.org>")
# ansiview's pictures use the console font of console-data by default.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "console-data")
# Directories 0755 and files 0644 or 0755, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "comm")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# Dependencies from the binaries themselves: ansiview's libraries, and the C
# and C++ runtimes (which a static quendrix does not need).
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
