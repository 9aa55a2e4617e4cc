// What a caller did, from two snapshots of the day's statistics, and who the
// caller was in a local run.
#include <gtest/gtest.h>

#include "tally/caller.h"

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

}  // namespace
}  // namespace quendrix::tally
