// What happened since the last run: the SYSOP.LOG scan from where the last
// one stopped, and the callers LASTON.DAT names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/board.h"
#include "run/half_written.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "tally/caller.h"
#include "tally/log_place.h"
#include "tally/quendrixdat.h"
#include "telegard/sysoplog.h"

namespace quendrix::run {

struct log_reading {
  telegard::log_scan scan;
  // Where the scan ended, told by the bytes before it: what the tally
  // keeps for the next run.
  tally::log_place place;
  // What the last run read last is not in the log: it is a new one (or
  // the last run's place is unknown and the log is shorter than where it
  // stopped), read from its start.
  bool log_new = false;
};

// The scan from where the last one stopped. The tally's place is checked
// at its position first; when it is not there the log was cut or edited
// (the scan goes on from where the place now ends) or is a new one (the scan
// reads it from its start), and `note` says which. A tally without a
// place (`kept` empty) goes by its position alone: a log shorter than it is
// a new one.
step<log_reading> scan_log(const run_io& io, const board_paths& paths, std::int32_t loc,
                           const std::optional<tally::log_place>& kept, std::optional<std::string>& note);

// Where a reset starts the log from: its end, as the scan would find it
// (the end of the file, or its first Ctrl-Z), and the place there. A board
// without a SYSOP.LOG yet (Telegard starts one at its next call) starts
// from the log's first byte.
struct log_end {
  std::int32_t loc = 0;
  tally::log_place place;
};
step<log_end> end_of_log(const run_io& io, const board_paths& paths);

// LASTON.DAT lies beside the tally, in the data directory the run holds: its
// records, newest first, as many as are whole (Telegard keeps ten). One
// shorter than one record is read again (run/half_written.h), then is as
// good as none.
step<std::vector<tally::laston_caller>> read_last_callers(const board_file& tally, const rereads& half_written);

// The day that ended, as Telegard files it in ZLOG.DAT (in the data
// directory) when it begins a new day: its statistics under its date, the
// newest record first. Nothing when there is no ZLOG.DAT, or it holds no
// whole record: Telegard makes it at its first new day.
step<std::optional<telegard::zlogrec>> read_day_that_ended(const board_file& tally);

}  // namespace quendrix::run
