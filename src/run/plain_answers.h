// The two questions people habitually ask any program, answered in plain
// text without a board or a console: --help (or -h, -?, /?) and --version.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quendrix::run {

// The text for a command line that is exactly one of those; nothing for
// any other, which is a run.
std::optional<std::string> plain_answer(std::span<const std::string> args);

}  // namespace quendrix::run
