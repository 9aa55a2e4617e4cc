// The names of Quendrix's own files, which no screen may take: a screen
// under one of them would be taken for that file, or the file for the
// screen (a reset of a screen named like its own journal would remove it
// again as its last step). In any case, as DOS names are.
#pragma once

#include <optional>
#include <string_view>

namespace quendrix::run {

// What kind of Quendrix's own file a name is the name of ("a journal"),
// or nothing when it is free for a screen.
std::optional<std::string_view> own_file_kind(std::string_view name);

}  // namespace quendrix::run
