// Telegard names its files with DOS paths such as C:\TG\GFILES\LASTON.DAT.
// This turns one into a path on this host, the way a DOS emulator would see
// the board's drives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quendrix::platform {

// Looks up an environment variable; empty when it is not set.
using environment = std::function<std::optional<std::string>(const std::string& name)>;
environment process_environment();

// The variable that maps a drive letter to a host directory.
std::string drive_variable(char letter);

// Backslashes become slashes; "X:" becomes the directory named by
// QUENDRIX_DRIVE_X (blanks around its value are dropped); each part of the
// path that does not exist as written is looked up without regard to case,
// as DOS does (a board copied to Linux often
// has gfiles/ where STATUS.DAT says GFILES\): in small letters first, then in
// capitals, then the first name in byte order that matches. A part that does
// not exist in any case is kept as written, so a new file gets the name the
// board gave it. A path on a drive that is not mapped has no host path. On a
// host with drives of its own (Windows), an unmapped letter is that drive
// only when the current directory is on it; any other stays unmapped, as it
// may be the emulator's drive of that letter.
//
// Paths are resolved as DOS resolves them with the board's directory (the
// current directory) current: "." is dropped, ".." takes away the name
// before it by name and never climbs above a drive's root. The board's
// drive is the one whose mapping holds the current directory (the deepest,
// if several do). A rooted path without a drive ("\TG\GFILES\") is on the
// board's drive, and has no host path when no mapping holds the board's
// directory; "C:GFILES\" starts at the board's directory on the board's own
// drive and at the root of any other. A relative path stays relative; one
// that climbs above the board's directory stays on the board's drive, or,
// with no mapping holding it, climbs the host's directories.
//
// A mapping whose folder does not exist (a mistyped variable, a drive's
// folder moved away) gives no host path either: the failure says so, and
// missing_mapped_folder() tells it apart from a directory missing below
// a folder that is there, such as a mount still to come.
result<std::string> host_path(std::string_view dos_path, const environment& env);

// Why the folder that the drive of `dos_path` is mapped to cannot serve
// it: it does not exist. Nothing when it exists, or the path's drive is
// not mapped.
std::optional<std::string> missing_mapped_folder(std::string_view dos_path, const environment& env);

}  // namespace quendrix::platform
