// The day starts by itself. Telegard begins a new day at its first logon
// after midnight: it starts a new SYSOP.LOG, zeroes the day's statistics and
// sets their new date. A run whose tally is dated otherwise than STATUS.DAT
// finds the day it belongs to over, and first starts the new one exactly as
// a reset at the day's first second would have.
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

// The new day, when the tally's statistics belong to an earlier one. A
// tally that carries no date (written before it kept one, or by another
// program) or a STATUS.DAT without one cannot tell: the run goes on as it is.
std::optional<day_start> new_day(const tally::quendrixdat& tally, const telegard::systatrec& systat);

}  // namespace quendrix::run
