/*
 * Reads MM/DD/YY texts into calendar days and orders two such dates for callers that keep them as
 * text.
 */
#include "telegard/dates.h"

namespace quendrix::telegard {

namespace {

// Two decimal digits at `at`, or nothing.
std::optional<int> two_digits(std::string_view text, std::size_t at) {
  // Neither index is checked here; read_date tests the length of 8 before it calls this.
  const char tens = text[at];
  const char ones = text[at + 1];
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return std::nullopt;
  return (tens - '0') * 10 + (ones - '0');
}

}  // namespace

std::optional<calendar_day> read_date(std::string_view text) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
  const auto month = two_digits(text, 0);
  const auto day = two_digits(text, 3);
  const auto year = two_digits(text, 6);
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return calendar_day{*year >= 80 ? 1900 + *year : 2000 + *year, *month, *day};
}

date_order order_of(std::string_view date, std::string_view before) {
  // Equal texts are settled before any parsing, so two identical unreadable dates are the same,
  // not later.
  if (date == before) return date_order::same;
  // Comparing parsed days puts 01/01/00 after 12/31/99, which comparing the texts would not.
  const auto now = read_date(date);
  const auto then = read_date(before);
  if (!now || !then) return date_order::later;
  // Two texts that name the same day ("12/23/26" both) are the same text.
  return *now > *then ? date_order::later : date_order::earlier;
}

}  // namespace quendrix::telegard
