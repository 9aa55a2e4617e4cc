// Standard input, output and error as the run expects them. A daemon or a
// cron line such as `quendrix LOGON1.ANS >&- 2>&-` starts the program with
// some of them closed; the next file opened would then take descriptor 0, 1
// or 2, and a message meant for standard output would land in the tally or
// the screen.
#pragma once

#include <optional>

#include "platform/failure.h"

namespace quendrix::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Must run
// before anything else opens a file. A failure when one cannot be filled;
// the run must then stop at once, before it opens any of the board's files.
std::optional<failure> fill_closed_standard_descriptors();

}  // namespace quendrix::platform
