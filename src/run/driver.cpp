#include "run/driver.h"

#include "ansi/text.h"
#include "console/screens.h"
#include "platform/letters.h"
#include "run/board.h"
#include "run/runs.h"
#include "run/stop.h"
#include "run/tally_step.h"

namespace quendrix::run {

namespace {

// A wrapper that calls the program with a typo must not take it for a run
// that was done.
constexpr int argument_error = 2;

}  // namespace

int quendrix(std::span<const std::string> args, run_io io) {
  banner(io.con);
  if (args.empty()) {
    usage_box(io.con, io.out);
    return 0;
  }

  // The paths come from this first reading; the statistics a run stores
  // are read again once it holds the tally.
  auto systat = read_status(io);
  if (!systat) return report(io, systat.error());
  const board_paths paths = paths_of(*systat);

  // The console's message is for the sysop at the board; the line on
  // standard error is for a log, and for the runner's answer to a node.
  if (args.size() > 4) {
    too_many_parameters(io.con, io.out);
    io.err.summary("too many parameters: " + std::to_string(args.size()) + " arguments, at most 4");
    return argument_error;
  }
  bool local_run = false;
  if (args.size() >= 2) {
    if (args[1] == "RESET" || args[1] == "reset") return reset_run(io, paths, args[0]);
    // Compared in capitals; only a to z change.
    const std::string mode = platform::in_capitals(args[1]);
    if (mode != "LOCAL") {
      unrecognized_parameter(io.con, io.out, mode);
      io.err.summary("unrecognized parameter: " + ansi::printable(args[1]) + " (not RESET, reset or LOCAL)");
      return argument_error;
    }
    local_run = true;
  }
  return normal_run(io, paths, args, local_run);
}

}  // namespace quendrix::run
