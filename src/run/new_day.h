// The day starts by itself. Telegard begins a new day at the first logon
// whose date differs from the one it last began a day on: it starts a new
// SYSOP.LOG, zeroes the day's statistics and sets their new date. A run
// whose tally's day is over (tally/day_turn.h) first starts the new one
// exactly as a reset at the day's first second would have.
#pragma once

#include <optional>
#include <string>

#include "tally/day_turn.h"
#include "tally/quendrixdat.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

struct day_start {
  std::string date;          // the new day's, as STATUS.DAT gives it
  tally::quendrixdat tally;  // all-zero statistics, no hang-ups, the log from its start
  std::string screen;        // a fresh screen with the board line
  std::size_t next_row = 0;  // where its first caller row goes
};

// How STATUS.DAT's date stands to the tally's day. `tally_keeps_date` is
// false for a tally of 20 bytes, which has no date.
tally::day_turn turn_of(const tally::quendrixdat& tally, bool tally_keeps_date, const telegard::systatrec& systat);

// The new day that follows the tally's. The last call the screen accounts
// for stays the tally's: a call before the day began that never reached
// the log still gets its row.
day_start start_day(const tally::quendrixdat& tally, const telegard::systatrec& systat);

// What the run says when STATUS.DAT is dated before the tally's day and is
// no new day of Telegard's (tally::telegard_began_a_day), as a STATUS.DAT
// put back from a backup is: the day goes on.
std::string earlier_date_note(const tally::quendrixdat& tally, const telegard::systatrec& systat);

}  // namespace quendrix::run
