// Renaming and removing files so that the change is on disk before the run
// goes on: after each, the directory that holds the name is flushed too.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace quendrix::platform {

// Puts `from` in the place of `to`, replacing it in one step.
std::optional<failure> rename_durably(const std::string& from, const std::string& to);

// Removes the file; a file that is already gone is not a failure.
std::optional<failure> remove_durably(const std::string& path);

// True when something (of any kind) has this name.
bool name_exists(const std::string& path);

}  // namespace quendrix::platform
