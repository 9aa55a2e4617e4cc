// The two kinds of run that change the board's files, each told as its
// steps. The driver has read STATUS.DAT and the command line before either.
#pragma once

#include <span>
#include <string>

#include "run/board.h"
#include "run/run_io.h"

namespace quendrix::run {

// A fresh callers screen and a tally of today's statistics.
int reset_run(run_io& io, const board_paths& paths, const std::string& screen_name);

// The latest caller's row added to the screen; a local run (`local_run`) takes
// the caller's number and name from the command line.
int normal_run(run_io& io, const board_paths& paths, std::span<const std::string> args, bool local_run);

}  // namespace quendrix::run
