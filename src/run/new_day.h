// The day starts by itself. Telegard begins a new day at its first logon
// after midnight: it starts a new SYSOP.LOG, zeroes the day's statistics and
// sets their new date. A run whose tally's day is over (tally/day_turn.h)
// first starts the new one exactly as a reset at the day's first second
// would have.
#pragma once

#include <optional>
#include <string>

#include "tally/quendrixdat.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

struct day_start {
  std::string date;          // the new day's, as STATUS.DAT gives it
  tally::quendrixdat tally;  // all-zero statistics, no hang-ups, the log from its start
  std::string screen;        // a fresh screen with the board line
  std::size_t next_row = 0;  // where its first caller row goes
};

// The new day, when the tally's statistics belong to an earlier one.
// `tally_keeps_date` is false for a tally of 20 bytes, which has no date.
std::optional<day_start> new_day(const tally::quendrixdat& tally, bool tally_keeps_date,
                                 const telegard::systatrec& systat);

// What the run says when STATUS.DAT is dated before the tally's day, as a
// STATUS.DAT put back from a backup is: the day goes on.
std::optional<std::string> earlier_date_note(const tally::quendrixdat& tally, bool tally_keeps_date,
                                             const telegard::systatrec& systat);

}  // namespace quendrix::run
