/*
 * Compares the tally's date with STATUS.DAT's to tell whether the run opens a new day, and if so
 * builds the tally and screen that day begins with. Both public functions put the question through
 * turn_of, so for the same arguments at most one of them gives a result. Nothing is read or
 * written here: the caller puts the returned values in place.
 */
#include "run/new_day.h"

#include "ansi/fresh.h"
#include "ansi/next_row.h"
#include "ansi/text.h"
#include "tally/day_turn.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

namespace {

tally::day_turn turn_of(const tally::quendrixdat& tally, bool tally_keeps_date, const telegard::systatrec& systat) {
  return tally::which_day(telegard::date_text(tally.date), tally_keeps_date,
                          telegard::date_text(systat.todayzlog.date));
}

}  // namespace

std::optional<day_start> new_day(const tally::quendrixdat& tally, bool tally_keeps_date,
                                 const telegard::systatrec& systat) {
  if (turn_of(tally, tally_keeps_date, systat) != tally::day_turn::new_day) return std::nullopt;
  const std::string today = telegard::date_text(systat.todayzlog.date);

  day_start start;
  start.date = today;
  // Telegard zeroed the statistics when the day began; they are what a
  // reset at that moment would have stored.
  start.tally.date = systat.todayzlog.date;
  const std::string bbsphone = telegard::strtp2c(systat.bbsphone);
  const std::string bbsname = telegard::strtp2c(systat.bbsname);
  start.screen = ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone));
  // When no next row is found in the fresh screen, the offset falls back to the screen's size, so
  // the first caller's row goes after everything already there.
  start.next_row = ansi::next_row_offset(start.screen).value_or(start.screen.size());
  return start;
}

std::optional<std::string> earlier_date_note(const tally::quendrixdat& tally, bool tally_keeps_date,
                                             const telegard::systatrec& systat) {
  if (turn_of(tally, tally_keeps_date, systat) != tally::day_turn::status_earlier) return std::nullopt;
  return "STATUS.DAT is dated " + ansi::printable(telegard::date_text(systat.todayzlog.date)) +
         ", earlier than the tally's day " + ansi::printable(telegard::date_text(tally.date)) +
         " (a STATUS.DAT from a backup?): no new day, the day's screen goes on";
}

}  // namespace quendrix::run
