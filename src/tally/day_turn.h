// Whether the tally's day is over. Telegard begins a new day at its first
// logon after midnight: it zeroes the day's statistics and dates them anew
// in STATUS.DAT. The tally keeps the date of the statistics it holds; a
// STATUS.DAT dated later belongs to a day that has begun since.
#pragma once

#include <string_view>

namespace quendrix::tally {

enum class day_turn {
  same_day,        // the run goes on with the day's screen
  new_day,         // the tally's day is over: the run starts the new one
  status_earlier,  // STATUS.DAT is dated before the tally's day (put back
                   // from a backup?): no day is started, the run goes on
};

// `tally_date` and `status_date` are the texts of the two dates.
// `tally_keeps_date` is false for a tally of the 20 bytes written before the
// tally carried a date, whose day is unknown.
//
// - STATUS.DAT without a date cannot tell: the same day.
// - A tally without its date goes on and is dated by the run.
// - A tally whose date is empty comes from a reset on a board whose
//   STATUS.DAT was not dated yet, as a freshly installed Telegard leaves it
//   until its first new day: once STATUS.DAT is dated, that day has begun.
// - Otherwise the dates are compared as days (telegard::order_of).
day_turn which_day(std::string_view tally_date, bool tally_keeps_date, std::string_view status_date);

}  // namespace quendrix::tally
