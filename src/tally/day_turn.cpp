/*
 * Judges from dates, call counts and a flag alone, opening no file itself; only when which_day
 * answers status_earlier do the counts and the log have a say.
 */
#include "tally/day_turn.h"

#include "telegard/dates.h"

namespace quendrix::tally {

day_turn which_day(std::string_view tally_date, bool tally_keeps_date, std::string_view status_date) {
  if (status_date.empty()) return day_turn::same_day;
  // An empty tally date stops here, so order_of is never handed an empty text.
  if (tally_date.empty()) return tally_keeps_date ? day_turn::new_day : day_turn::same_day;
  switch (telegard::order_of(status_date, tally_date)) {
    case telegard::date_order::later:
      return day_turn::new_day;
    case telegard::date_order::earlier:
      return day_turn::status_earlier;
    case telegard::date_order::same:
      break;
  }
  return day_turn::same_day;
}

bool telegard_began_a_day(std::int16_t status_calls, std::int16_t tally_calls, bool log_new) {
  return status_calls <= tally_calls && log_new;
}

}  // namespace quendrix::tally
