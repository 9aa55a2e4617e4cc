// The screen and its journal as the check finds them: the screen found as
// a run finds it (a link followed once), whether it is a callers screen and
// a run may replace it, and what a stopped run left in its journal, which
// is read and never finished.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run/board.h"
#include "run/check_looks.h"
#include "run/check_report.h"
#include "run/run_io.h"

namespace quendrix::run::checking {

struct screen_look {
  std::optional<board_file> where;  // where it lies, once found
  check_entry entry;
  bool missing = false;
  std::string ansi_use;  // what a run does in the ANSI directory
  std::optional<std::string> ansi_problem;
  std::vector<std::string> problems;
  std::string meets = "not looked at";
};

// The screen `name` in the ANSI directory `ansi`.
screen_look look_at_screen(const run_io& io, const board_paths& paths, const board_directory& ansi,
                           const std::string& name);

struct journal_look {
  check_entry entry;
  std::string meets;
  std::optional<std::string> problem;
  bool pending = false;  // a whole journal of this board's tally
};

// The journal beside `screen`; `tally_identity` is this board's tally's,
// when there is one, and `screen_name` the command line's.
journal_look look_at_journal(const board_file& screen, const std::optional<std::string>& tally_identity,
                             const std::string& screen_name);

}  // namespace quendrix::run::checking
