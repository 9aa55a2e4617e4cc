// What happened since the last run: the SYSOP.LOG scan from where the last
// one stopped, and the caller LASTON.DAT names first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "run/board.h"
#include "run/half_written.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "tally/caller.h"
#include "telegard/sysoplog.h"

namespace quendrix::run {

// A log shorter than `loc` was started anew and is scanned from its start;
// `note` then says so.
step<telegard::log_scan> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc,
                                  std::optional<std::string>& note);

// LASTON.DAT lies beside the tally, in the data directory the run holds. One
// shorter than one record is read again (run/half_written.h), then is as
// good as none.
step<tally::laston_caller> read_last_caller(const board_file& tally, const rereads& half_written);

}  // namespace quendrix::run
