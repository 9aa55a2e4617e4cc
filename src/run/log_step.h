// What happened since the last run: the SYSOP.LOG scan from where the last
// one stopped, and the caller LASTON.DAT names first.
#pragma once

#include <cstdint>
#include <string>

#include "run/board.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "tally/caller.h"
#include "telegard/sysoplog.h"

namespace quendrix::run {

step<telegard::log_scan> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc);

// LASTON.DAT lies beside the tally, in the data directory the run holds.
step<tally::caller> read_last_caller(const board_file& tally);

}  // namespace quendrix::run
