// One run of Quendrix, from the command line to the exit code.
#pragma once

#include <span>
#include <string>

#include "run/run_io.h"

namespace quendrix::run {

// The arguments after the program's name. STATUS.DAT is read from the
// board's directory, `io.board`. Returns the exit code: 0 for every run that ends as
// planned and for the usage box, 1 when a file cannot be opened, read as a
// callers screen, locked or written, 2 for too many or an unrecognised
// argument.
int quendrix(std::span<const std::string> args, run_io io);

}  // namespace quendrix::run
