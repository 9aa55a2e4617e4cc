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
// QUENDRIX_DRIVE_X; each part of the path that does not exist as written is
// looked up without regard to case, as DOS does (a board copied to Linux often
// has gfiles/ where STATUS.DAT says GFILES\). A part that does not exist in
// any case is kept as written, so a new file gets the name the board gave it.
// A path on a drive that is not mapped has no host path.
result<std::string> host_path(std::string_view dos_path, const environment& env);

}  // namespace quendrix::platform
