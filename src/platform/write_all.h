// The one way bytes go out to a file, a pipe or a terminal: every byte, going
// on after a write that was interrupted or took only part of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/native_file.h"

namespace quendrix::platform {

// Writes all of `bytes` to `to`: at `offset` when one is given, else at its
// current position. A failure names `path` (which may be
// empty for a stream that has none) and gives the system's reason; a write
// that takes nothing counts as an input/output error, never as done.
std::optional<failure> write_all(native_file to, std::string_view bytes, const std::string& path,
                                 std::optional<std::int64_t> offset = std::nullopt);

}  // namespace quendrix::platform
