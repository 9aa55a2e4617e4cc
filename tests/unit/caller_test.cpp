// What a caller did, from two snapshots of the day's statistics, and who the
// caller was in a local run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "tally/caller.h"
#include "tally/missed_calls.h"

namespace quendrix::tally {
namespace {

struct difference {
  std::int16_t today;
  std::int16_t before;
  std::int16_t gained;
};

class CallerDifferences : public ::testing::TestWithParam<difference> {};

// The same rule for all five counters, so each case runs through each.
TEST_P(CallerDifferences, AreTodayLessTallyWhenTodayIsGreater) {
  const auto [now, before, gained] = GetParam();
  const quendrixdat tally{.downloads = before, .uploads = before, .dlk = before, .ulk = before, .posts = before};
  const telegard::today_stats today{.pubpost = now, .uploads = now, .downloads = now, .uk = now, .dk = now};
  const caller_values v = differences(today, tally);
  EXPECT_EQ(v.posts, gained);
  EXPECT_EQ(v.uploads, gained);
  EXPECT_EQ(v.ulk, gained);
  EXPECT_EQ(v.downloads, gained);
  EXPECT_EQ(v.dlk, gained);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Snapshots, CallerDifferences,
    ::testing::Values(difference{5, 5, 0},            // nothing happened
                      difference{8, 5, 3},            // three more
                      difference{520, 400, 120},      // kilobytes
                      difference{3, 10, 0},           // Telegard began a new day: never negative
                      difference{-25536, 100, 0},     // a K count past 32767 reads negative
                      difference{100, -25536, 25636},  // and back: counted from the negative value
                      difference{32767, -32768, -1}));  // 16-bit arithmetic wraps

// Each counter with a gain of its own, so that a counter taken from another
// pair, or given to another field, shows.
TEST(CallerDifferences, EachCounterComesFromItsOwnPair) {
  const quendrixdat tally{.downloads = 1, .uploads = 2, .dlk = 3, .ulk = 4, .posts = 5};
  // clang-format on
  const telegard::today_stats today{.pubpost = 15, .uploads = 22, .downloads = 31, .uk = 44, .dk = 53};
  const caller_values v = differences(today, tally);
  EXPECT_EQ(v.posts, 10);
  EXPECT_EQ(v.uploads, 20);
  EXPECT_EQ(v.ulk, 40);
  EXPECT_EQ(v.downloads, 30);
  EXPECT_EQ(v.dlk, 50);
}

TEST(NewUser, OnlyWhenTheDaysNewUserCountRose) {
  EXPECT_TRUE(is_new_user({.newusers = 3}, {.newusers = 2}));
  EXPECT_FALSE(is_new_user({.newusers = 2}, {.newusers = 2}));
  EXPECT_FALSE(is_new_user({.newusers = 0}, {.newusers = 2}));
}

struct number_argument {
  const char* text;
  std::int16_t number;
};

class UserNumberArgument : public ::testing::TestWithParam<number_argument> {};

TEST_P(UserNumberArgument, IsReadLikeAtoi) { EXPECT_EQ(atoi16(GetParam().text), GetParam().number); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, UserNumberArgument,
    ::testing::Values(number_argument{"12", 12}, number_argument{"12abc", 12}, number_argument{"abc", 0},
                      number_argument{"-5", -5}, number_argument{"+7", 7}, number_argument{" \t\n\v\f\r42", 42},
                      number_argument{"", 0}, number_argument{"-", 0}, number_argument{"+-3", 0},
                      number_argument{"- 5", 0}, number_argument{"4 2", 4}, number_argument{"32767", 32767},
                      number_argument{"32768", -32768}, number_argument{"65536", 0}, number_argument{"65537", 1},
                      number_argument{"99999", -31073}, number_argument{"4294967298", 2},
                      number_argument{"123456789012", 6676}, number_argument{"-123456789012", -6676},
                      number_argument{"000000000000000000000000000000012", 12}));
// clang-format on

TEST(LocalRun, TheCommandLineNamesTheCaller) {
  caller c{7, "Last Caller <new>"};
  apply_local(c, "12abc", "The SysOp");
  EXPECT_EQ(c.cnumber, 12);
  EXPECT_EQ(c.lname, "The SysOp");  // the new-user mark goes with the old name
}

TEST(LocalRun, AMissingNumberOrNameKeepsLastonsValue) {
  caller c{7, "Last Caller"};
  apply_local(c, std::nullopt, "Sysop");
  EXPECT_EQ(c.cnumber, 7);
  EXPECT_EQ(c.lname, "Sysop");
  caller d{7, "Last Caller"};
  apply_local(d, "3", std::nullopt);
  EXPECT_EQ(d.cnumber, 3);
  EXPECT_EQ(d.lname, "Last Caller");
}

TEST(LocalRun, ANameLongerThanTelegardsIsCutTo36) {
  caller c;
  apply_local(c, "1", std::string(36, 'x') + "overflow");
  EXPECT_EQ(c.lname, std::string(36, 'x'));
  apply_local(c, "1", "%s%n%d");
  EXPECT_EQ(c.lname, "%s%n%d");
}

// LASTON.DAT's ten records, newest first: callers 1045 down to 1036.
std::vector<laston_caller> last_ten() {
  std::vector<laston_caller> l;
  for (std::int32_t n = 1045; n > 1035; --n)
    l.push_back({{static_cast<std::int16_t>(n - 1000), "C" + std::to_string(n)}, n});
  return l;
}

std::vector<std::int32_t> numbers(const std::vector<laston_caller>& callers) {
  std::vector<std::int32_t> n;
  for (const laston_caller& c : callers) n.push_back(c.callernum);
  return n;
}

struct missed_case {
  const char* what;
  std::int32_t shown, later;
  bool later_counted;
  std::vector<std::int32_t> missed;
};

class MissedCalls : public ::testing::TestWithParam<missed_case> {};

TEST_P(MissedCalls, AreThoseBetweenTheLastShownAndTheLaterCall) {
  const missed_case& c = GetParam();
  EXPECT_EQ(numbers(missed_calls(last_ten(), c.shown, c.later, c.later_counted)), c.missed);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Boards, MissedCalls,
    ::testing::Values(
        missed_case{"none: the later call follows the last shown", 1044, 1045, true, {}},
        missed_case{"one call stopped in the middle", 1043, 1045, true, {1044}},
        missed_case{"three of them, oldest first", 1040, 1044, true, {1041, 1042, 1043}},
        // A local logon's line carries the last call counted before it.
        missed_case{"before a local logon", 1043, 1045, false, {1044, 1045}},
        // Calls after the later one may still be going on at another node.
        missed_case{"never one after the later call", 1043, 1044, true, {}},
        missed_case{"only those LASTON.DAT still holds", 1000, 1038, true, {1036, 1037}}),
    testing::case_name());
// clang-format on

TEST(MissedCalls, UnusedRecordsAndNumbersSeenTwiceAreNoCalls) {
  std::vector<laston_caller> l = {{{3, "Three"}, 12}, {{2, "Two"}, 11}, {{2, "Two again"}, 11}, {{0, ""}, -1}};
  EXPECT_EQ(numbers(missed_calls(l, -5, 13, true)), (std::vector<std::int32_t>{11, 12}));
}

struct place_case {
  const char* what;
  std::int32_t callernum;
  day_counts day;
  std::int16_t place;
};

class PlaceInDay : public ::testing::TestWithParam<place_case> {};

TEST_P(PlaceInDay, CountsFromTheCallThatBeganTheDay) {
  const place_case& c = GetParam();
  EXPECT_EQ(place_in_day(c.callernum, c.day), c.place);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Days, PlaceInDay,
    ::testing::Values(
        // Calls 0 to 5 of the day are callers 1040 to 1045.
        place_case{"the latest", 1045, {5, 1045, std::nullopt}, 5},
        place_case{"an earlier one", 1042, {5, 1045, std::nullopt}, 2},
        place_case{"the one that began the day", 1040, {5, 1045, std::nullopt}, 0},
        // The day that ended counted 7: its last, 1040, began this day.
        place_case{"one of the day that ended", 1039, {5, 1045, 7}, 6},
        place_case{"one of a day whose count is unknown", 1039, {5, 1045, std::nullopt}, 0}),
    testing::case_name());
// clang-format on

TEST(PlaceInDay, TheCallThatBeganTheDayIsTheOneAtCallZero) {
  EXPECT_TRUE(began_the_day(1040, {5, 1045, std::nullopt}));
  EXPECT_FALSE(began_the_day(1041, {5, 1045, std::nullopt}));
}

}  // namespace
}  // namespace quendrix::tally
