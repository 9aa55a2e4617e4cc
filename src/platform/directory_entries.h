// Renaming and removing files so that the change is on disk before the run
// goes on: after each, the directory that holds the name is flushed too.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"

namespace quendrix::platform {

// Puts `from` in the place of `to`, replacing it in one step.
std::optional<failure> rename_durably(const std::string& from, const std::string& to);

// The same, for a step that may be done again: `from` already gone while
// `to` is there means the rename was done before.
std::optional<failure> rename_durably_unless_done(const std::string& from, const std::string& to);

// Removes the file; a file that is already gone is not a failure.
std::optional<failure> remove_durably(const std::string& path);

// The same, without waiting for the removal to reach the disk.
std::optional<failure> remove_file(const std::string& path);

// Makes a name just made (a new file) reach the disk with its directory.
std::optional<failure> make_name_durable(const std::string& path);

// Whether something (of any kind) has this name; a failure when that cannot
// be told (a read error, a directory that may not be searched).
result<bool> name_exists(const std::string& path);

}  // namespace quendrix::platform
