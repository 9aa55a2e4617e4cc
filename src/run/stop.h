// How a run that cannot go on ends: the board's own words on standard output
// and ours, with the file and the reason, on standard error; exit code 1.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"
#include "run/run_io.h"

namespace quendrix::run {

struct stop {
  std::string_view message;  // one of messages::
  std::string detail;        // "cannot open GFILES\QUENDRIX.DAT: No such file or directory"
  bool bell = true;          // every message but LASTON.DAT's follows a BEL
  bool line_break = false;   // and LASTON.DAT's alone ends with a line break
};

// One step of a run: its value, or why the run stops there.
template <typename T>
using step = platform::result<T, stop>;

// "cannot open", "cannot read", "cannot write", ... and the failure.
stop cannot(std::string_view message, std::string_view what, const platform::failure& why);

int report(run_io& io, const stop& s);

}  // namespace quendrix::run
