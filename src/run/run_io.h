// What a run is handed: where its output goes, the board's directory it
// works in, and how it finds the board's drives.
#pragma once

#include "console/console.h"
#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/dospath.h"
#include "run/half_written.h"

namespace quendrix::run {

struct run_io {
  console::console& con;
  console::standard_output& out;
  console::diagnostics& err;
  const platform::environment& env;
  // The board's main directory, the one that holds STATUS.DAT and is the
  // current directory: every other directory is found from it. A run that
  // cannot open it stops where it reads STATUS.DAT.
  const platform::result<platform::directory>& board_dir;
  rereads half_written{};  // for STATUS.DAT and LASTON.DAT caught half-written

  [[nodiscard]] const platform::directory& board() const { return *board_dir; }
};

}  // namespace quendrix::run
