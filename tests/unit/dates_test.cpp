// Telegard's MM/DD/YY dates, and whether the tally's day is over.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.h"
#include "tally/day_turn.h"
#include "telegard/dates.h"

namespace quendrix::telegard {
namespace {

// One text for read_date and the day it must give. An expected day is written year first, unlike
// the month-first text.
struct read_case {
  const char* what;
  std::string text;
  // Empty when the text must be refused. The year rows pin both ends of the two-digit range: 80 to
  // 99 fall in the 1900s, 00 to 79 in the 2000s, so "06/15/79" is 2079.
  std::optional<calendar_day> day;
};

class ReadDate : public ::testing::TestWithParam<read_case> {};

TEST_P(ReadDate, ReadsMonthDayAndYearFrom1980) {
  const read_case& c = GetParam();
  // Comparing the optionals checks both whether a date was read and which one: a refused text
  // equals only nullopt, never some default day.
  EXPECT_EQ(read_date(c.text), c.day);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dates, ReadDate,
    ::testing::Values(
        read_case{"a date", "12/23/26", calendar_day{2026, 12, 23}},
        read_case{"year 80 is 1980", "01/01/80", calendar_day{1980, 1, 1}},
        read_case{"year 99 is 1999", "12/31/99", calendar_day{1999, 12, 31}},
        read_case{"year 00 is 2000", "02/29/00", calendar_day{2000, 2, 29}},
        read_case{"year 79 is 2079", "06/15/79", calendar_day{2079, 6, 15}},
        read_case{"empty", "", std::nullopt},
        read_case{"a four-digit year", "12/23/2026", std::nullopt},
        read_case{"one digit", "1/23/26", std::nullopt},
        read_case{"dashes", "12-23-26", std::nullopt},
        read_case{"month 0", "00/23/26", std::nullopt},
        read_case{"month 13", "13/01/26", std::nullopt},
        read_case{"day 0", "12/00/26", std::nullopt},
        read_case{"day 32", "12/32/26", std::nullopt},
        read_case{"a letter", "12/2x/26", std::nullopt},
        read_case{"blanks", "12/23/ 6", std::nullopt}),
    testing::case_name());
// clang-format on

struct order_case {
  const char* what;
  // The first is judged relative to the second: "12/24/26" against "12/23/26" is later, and
  // swapping them would give earlier.
  std::string date, before;
  date_order order;
};

class OrderOfDates : public ::testing::TestWithParam<order_case> {};

// Years must be expanded before comparing, as "01/01/00" is later than "12/31/99". A text that
// does not read as a date counts as later on either side, so swapping "Dec 24" and "12/23/26"
// gives later both times. Equal texts are the same even when unreadable, as "xx" and "xx" show.
TEST_P(OrderOfDates, ComparesTheDaysTheyName) {
  const order_case& c = GetParam();
  EXPECT_EQ(order_of(c.date, c.before), c.order);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pairs, OrderOfDates,
    ::testing::Values(
        order_case{"the same", "12/23/26", "12/23/26", date_order::same},
        order_case{"the next day", "12/24/26", "12/23/26", date_order::later},
        order_case{"the day before", "12/22/26", "12/23/26", date_order::earlier},
        order_case{"the next month", "01/02/27", "12/31/26", date_order::later},
        // As text "01/02/27" sorts before "12/31/26"; as days it is later.
        order_case{"a new year", "01/01/27", "12/31/26", date_order::later},
        order_case{"2000 after 1999", "01/01/00", "12/31/99", date_order::later},
        order_case{"1999 before 2000", "12/31/99", "01/01/00", date_order::earlier},
        order_case{"2079 after 1980", "01/01/79", "01/01/80", date_order::later},
        order_case{"one that does not read as a date", "Dec 24", "12/23/26", date_order::later},
        order_case{"before one that does not read as a date", "12/23/26", "Dec 24", date_order::later},
        order_case{"two that do not, the same", "xx", "xx", date_order::same}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::telegard

namespace quendrix::tally {
namespace {

// The tally's date and STATUS.DAT's, with the decision which_day must make from them.
struct turn_case {
  const char* what;
  std::string tally_date;
  // Tells an empty date from no date field at all, since tally_date is "" in both. Against
  // "12/23/26", an empty date with true starts a new day, while false stays on the same day.
  bool keeps_date;
  // Empty means undated and leaves the day as it is, whereas a filled but unreadable date such as
  // "13/45/26" starts a new one.
  std::string status_date;
  day_turn turn;
};

class DayTurn : public ::testing::TestWithParam<turn_case> {};

// An earlier STATUS.DAT date has a result of its own, status_earlier, so it is confused with
// neither the same day nor a new one. Unreadable dates follow order_of's rule and count as later:
// a tally dated "12/23/2" against "12/23/26" gives new_day.
TEST_P(DayTurn, StartsADayOnlyWhenStatusDatIsDatedLater) {
  const turn_case& c = GetParam();
  EXPECT_EQ(which_day(c.tally_date, c.keeps_date, c.status_date), c.turn);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Days, DayTurn,
    ::testing::Values(
        turn_case{"the same day", "12/23/26", true, "12/23/26", day_turn::same_day},
        turn_case{"a later day", "12/23/26", true, "12/24/26", day_turn::new_day},
        turn_case{"an earlier day", "12/23/26", true, "12/22/26", day_turn::status_earlier},
        turn_case{"a new year", "12/31/26", true, "01/01/27", day_turn::new_day},
        turn_case{"a STATUS.DAT date that does not read", "12/23/26", true, "13/45/26", day_turn::new_day},
        turn_case{"a tally date that does not read", "12/23/2", true, "12/23/26", day_turn::new_day},
        turn_case{"STATUS.DAT without a date", "12/23/26", true, "", day_turn::same_day},
        // A reset before Telegard dated its first day, then that day.
        turn_case{"an empty tally date, a dated STATUS.DAT", "", true, "12/23/26", day_turn::new_day},
        turn_case{"an empty tally date, an undated STATUS.DAT", "", true, "", day_turn::same_day},
        // A tally of 20 bytes has no date at all.
        turn_case{"a tally without its date", "", false, "12/23/26", day_turn::same_day},
        turn_case{"a tally without its date, an undated STATUS.DAT", "", false, "", day_turn::same_day}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::tally
