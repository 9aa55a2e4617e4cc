// One run of Quendrix, from the command line to the exit code.
#pragma once

#include <span>
#include <string>

#include "platform/console/console.h"
#include "platform/dospath.h"
#include "platform/standard_output.h"
#include "run/half_written.h"

namespace quendrix::run {

// Where a run's output goes and how it finds the board's drives.
struct run_io {
  console::console& con;
  platform::standard_output& out;
  platform::diagnostics& err;
  const platform::environment& env;
  rereads half_written{};  // for STATUS.DAT and LASTON.DAT caught half-written
};

// The arguments after the program's name. STATUS.DAT is read from the
// current directory. Returns the exit code: 0 for every run that ends as
// planned and for the usage box, 1 when a file cannot be opened, read as a
// callers screen, locked or written, 2 for too many or an unrecognised
// argument.
int quendrix(std::span<const std::string> args, run_io io);

}  // namespace quendrix::run
