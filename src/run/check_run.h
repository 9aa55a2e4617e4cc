// quendrix --check SCREEN: before the first reset, and whenever something
// looks wrong, what a run on this board would meet, looked at as a run
// looks: every file and directory it reads or writes, where each lies on
// this host, whose it is and whether the run may write what it writes; the
// drive letters STATUS.DAT's paths need and those mapped; the screen, the
// tally's day, a journal a stopped run left and the lock. It changes
// nothing: it writes no file, finishes no journal and never waits on the
// lock. Started as root, it first takes on the board's owner, as a run
// does, so that what it says may be written is what the run may write.
#pragma once

#include <span>
#include <string>

namespace quendrix::run {

// Whether the command line asks for the check: --check, and on Windows
// also /CHECK in any case, as DOS and Windows programs take their switches.
bool asks_for_check(std::span<const std::string> args);

// `args` are the arguments after the program's name, the first of them the
// switch. The report goes to standard output. The exit code: 0 when a run
// would work, 1 when it would not, 2 for a command line that is not the
// switch and one screen name.
int check_command(std::span<const std::string> args);

}  // namespace quendrix::run
