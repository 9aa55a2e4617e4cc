/*
 * Turns the dates in the tally and STATUS.DAT into a verdict on the day, and builds a new day's
 * tally and screen in memory, leaving all writing to the caller.
 */
#include "run/new_day.h"

#include "ansi/fresh.h"
#include "ansi/next_row.h"
#include "ansi/text.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

tally::day_turn turn_of(const tally::quendrixdat& tally, bool tally_keeps_date, const telegard::systatrec& systat) {
  // Both dates pass through the same date_text, so they are compared in one form.
  return tally::which_day(telegard::date_text(tally.date), tally_keeps_date,
                          telegard::date_text(systat.todayzlog.date));
}

day_start start_day(const tally::quendrixdat& tally, const telegard::systatrec& systat) {
  day_start start;
  start.date = telegard::date_text(systat.todayzlog.date);
  // Telegard zeroed the statistics when the day began; they are what a
  // reset at that moment would have stored.
  start.tally.date = systat.todayzlog.date;
  start.tally.shown_callernum = tally.shown_callernum;
  const std::string bbsphone = telegard::strtp2c(systat.bbsphone);
  const std::string bbsname = telegard::strtp2c(systat.bbsname);
  start.screen = ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone));
  // If no next row is found, the offset is the screen's full size, so the first caller row goes
  // after all its bytes.
  start.next_row = ansi::next_row_offset(start.screen).value_or(start.screen.size());
  return start;
}

std::string earlier_date_note(const tally::quendrixdat& tally, const telegard::systatrec& systat) {
  // The dates come from file bytes, hence printable before they reach standard error.
  return "STATUS.DAT is dated " + ansi::printable(telegard::date_text(systat.todayzlog.date)) +
         ", earlier than the tally's day " + ansi::printable(telegard::date_text(tally.date)) +
         " (a STATUS.DAT from a backup?): no new day, the day's screen goes on";
}

}  // namespace quendrix::run
