// What turning a DOS path into a host path needs to ask the host's file
// system, and how the host spells names: the one part of dospath.cpp that
// differs between a POSIX host and Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dospath.h"

namespace quendrix::platform::host {

// Whether anything (of any kind) has this name.
bool exists(const std::string& path);

// The entry of `dir` ("" for the current directory) whose name matches
// `name` ignoring case; the first in byte order when several do, so the
// choice does not depend on the disk. Nothing when none does.
std::optional<std::string> entry_ignoring_case(const std::string& dir, std::string_view name);

// The path with every link followed and nothing relative left, with '/'
// between its names; empty when it cannot be told (it does not exist).
std::string real_path(const std::string& path);

// A host with drive letters of its own (Windows): the root of drive
// `letter`, "C:/". Nothing on a host without drives.
std::optional<std::string> own_drive_root(char letter);

// On such a host, the drive letter of the current directory as the process
// has it: T for a directory on a drive made with SUBST or NET USE, whatever
// lies behind it; nothing for a directory named without a drive
// (\\server\share) or on a host without drives.
std::optional<char> current_drive();

// The board's names are code page 437 bytes; the host's as it spells them
// (unchanged on a POSIX host, whose names are bytes; UTF-8 on Windows).
std::string spelled_for_host(std::string_view dos_name);

// The finished host path in the host's own separators.
std::string with_host_separators(std::string path);
// A directory as a sysop sets it (QUENDRIX_DRIVE_C=D:\BOARDS\C on Windows)
// with '/' between its names, as the rest of the lookup has them.
std::string with_slashes(std::string path);

}  // namespace quendrix::platform::host
