// quendrix --watch: the runner for a board inside a DOS emulator, which
// cannot start a host program itself. Started in the board's main
// directory, it answers each request file (NODE1.QRQ) that a batch line in
// the emulator writes there with the run it asks for and its outcome
// (NODE1.QRS), one at a time, oldest first, until SIGTERM or SIGINT.
#pragma once

#include <span>
#include <string>

namespace quendrix::runner {

// `args` are the command line's arguments after the program's name, the
// first of them "--watch". Returns the exit code: 0 after a stop, 1 when it
// cannot watch (no STATUS.DAT here, another runner here, the directory
// gone), 2 for other arguments.
int watch_command(std::span<const std::string> args);

}  // namespace quendrix::runner
