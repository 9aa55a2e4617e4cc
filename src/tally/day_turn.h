// Whether the tally's day is over. Telegard begins a new day at the first
// logon whose date differs from the one it last began a day on, later or
// earlier: it zeroes the day's statistics, dates them anew in STATUS.DAT
// and starts a new SYSOP.LOG. The tally keeps the date of the statistics it
// holds; a STATUS.DAT dated later belongs to a day that has begun since.
#pragma once

#include <cstdint>
#include <string_view>

namespace quendrix::tally {

enum class day_turn {
  same_day,        // the run goes on with the day's screen
  new_day,         // the tally's day is over: the run starts the new one
  status_earlier,  // STATUS.DAT is dated before the tally's day: a day
                   // begun after a clock set back, or a STATUS.DAT put back
                   // from a backup (telegard_began_a_day tells them apart)
};

// `tally_date` and `status_date` are the texts of the two dates.
// `tally_keeps_date` is false for a tally of the 20 bytes without the date
// (tally::keeps_date), whose day is unknown.
//
// - STATUS.DAT without a date cannot tell: the same day.
// - A tally without its date goes on and is dated by the run.
// - A tally whose date is empty comes from a reset on a board whose
//   STATUS.DAT was not dated yet, as a freshly installed Telegard leaves it
//   until its first new day: once STATUS.DAT is dated, that day has begun.
// - Otherwise the dates are compared as days (telegard::order_of).
day_turn which_day(std::string_view tally_date, bool tally_keeps_date, std::string_view status_date);

// Whether STATUS.DAT dated before the tally's day shows Telegard's own new
// day (after a clock set back and mended): the day's calls counted from 0
// again, so no more than the tally's (as many when the tally's day had only
// its first call, which counts 0 too), and a new SYSOP.LOG. A STATUS.DAT put
// back from a backup, with the day's log going on, is no new day.
bool telegard_began_a_day(std::int16_t status_calls, std::int16_t tally_calls, bool log_new);

}  // namespace quendrix::tally
