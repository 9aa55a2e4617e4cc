// Standard input, output and error as the run expects them. A daemon or a
// cron line such as `quendrix LOGON1.ANS >&- 2>&-` starts the program with
// some of them closed; the next file opened would then take descriptor 0, 1
// or 2, and a message meant for standard output would land in the tally or
// the screen. On Windows a program started without them has none to write
// to, and a C runtime in text mode would turn every CR LF into CR CR LF.
#pragma once

#include <optional>

#include "platform/failure.h"
#include "platform/native_file.h"

namespace quendrix::platform {

// Opens the null device (/dev/null, NUL) for each standard stream that is
// closed, and on Windows puts all three in binary mode. Must run before
// anything else opens a file. A failure when one cannot be filled; the run
// must then stop at once, before it opens any of the board's files.
std::optional<failure> prepare_standard_streams();

enum class standard_stream { output, error };
native_file standard_file(standard_stream s);

}  // namespace quendrix::platform
