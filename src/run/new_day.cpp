#include "run/new_day.h"

#include "ansi/fresh.h"
#include "ansi/next_row.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

std::optional<day_start> new_day(const tally::quendrixdat& tally, const telegard::systatrec& systat) {
  const std::string today = telegard::date_text(systat.todayzlog.date);
  const std::string tallied = telegard::date_text(tally.date);
  if (today.empty() || tallied.empty() || today == tallied) return std::nullopt;

  day_start start;
  start.date = today;
  // Telegard zeroed the statistics when the day began; they are what a
  // reset at that moment would have stored.
  start.tally.date = systat.todayzlog.date;
  const std::string bbsphone = telegard::strtp2c(systat.bbsphone);
  const std::string bbsname = telegard::strtp2c(systat.bbsname);
  start.screen = ansi::fresh_screen(ansi::boardinfo(bbsname, bbsphone));
  start.next_row = ansi::next_row_offset(start.screen).value_or(start.screen.size());
  return start;
}

}  // namespace quendrix::run
