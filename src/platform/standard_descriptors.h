// Standard input, output and error as the run expects them. A daemon or a
// cron line such as `quendrix LOGON1.ANS >&- 2>&-` starts the program with
// some of them closed; the next file opened would then take descriptor 0, 1
// or 2, and a message meant for standard output would land in the tally or
// the screen. On Windows a program started without them has none to write
// to, and a C runtime in text mode would turn every CR LF into CR CR LF.
#pragma once

#include <optional>
#include <string_view>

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

// How a line of the sysop's messages on standard error ends, as the host's
// own programs end theirs: "\n", and on Windows CR LF, so that a runner's
// log sent to a file reads in any editor there.
std::string_view standard_error_line_end();

// `text` straight to standard error, each "\n" in it written as
// standard_error_line_end(): for what is said when no console or
// diagnostics is there to say it. Nowhere is left to say so when that
// fails too.
void say_on_standard_error(std::string_view text);

// Whether standard output and standard error are one file (`2>&1`, or both
// sent to the same file), so that a message on standard error must not run
// on from a line standard output left open. On Windows only files on a
// disk are told apart; two pipes are taken as two.
bool output_and_error_are_one_file();

}  // namespace quendrix::platform
