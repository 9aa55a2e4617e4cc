// Telegard's dates: MM/DD/YY, as its date function writes them into
// todayzlog.date and the tally keeps them.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace quendrix::telegard {

struct calendar_day {
  int year = 0;   // 1980 to 2079
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
  friend auto operator<=>(const calendar_day&, const calendar_day&) = default;
};

// The day a date names when it reads as MM/DD/YY: two digits each, with
// slashes between, a month from 01 to 12 and a day from 01 to 31. The
// two-digit year counts from 1980, the year DOS's clock starts: 80 to 99 are
// 1980 to 1999, 00 to 79 are 2000 to 2079.
std::optional<calendar_day> read_date(std::string_view text);

enum class date_order { same, later, earlier };

// How `date` stands to `before`, both as read_date reads them. Two dates of
// which one does not read as a date cannot be ordered: when they differ,
// `date` counts as the later one.
date_order order_of(std::string_view date, std::string_view before);

}  // namespace quendrix::telegard
