// The day starts by itself. Telegard begins a new day at its first logon
// after midnight: it rotates SYSOP.LOG, zeroes the day's statistics and sets
// the new date in STATUS.DAT. The first run after that sees a tally dated
// yesterday and starts the new day as a reset at the day's first second
// would have: a fresh screen and all-zero statistics, then the call.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"
#include "support/syscall_steps.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

// Yesterday: a reset and two callers with some activity.
void yesterday(board& b) {
  b.status.date = b.status.lastdate = "12/22/26";
  b.save_status();
  ASSERT_EQ(b.reset().exit_code, 0);
  b.status.uploads = 3;
  b.status.uk = 900;
  b.logon("Night Owl", 3);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.status.pubpost = 4;
  b.logon("Late Larry", 4);
  b.log(hung_up_line);
  ASSERT_EQ(b.normal().exit_code, 0);
}

// The day's first caller: two posts, one download of 120 K.
void first_call_of_the_day(board& b) {
  b.status.pubpost = static_cast<std::int16_t>(b.status.pubpost + 2);
  b.status.downloads = static_cast<std::int16_t>(b.status.downloads + 1);
  b.status.dk += 120;
  b.logon("Early Bird", 21);
}

class NewDay : public ::testing::Test {
 protected:
  void SetUp() override { yesterday(b); }
  board b;
};

TEST_F(NewDay, TheFirstCallerOfTheDayGetsARowWithExactlyWhatTheyDid) {
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err,
            expected::said_line(expected::new_day("12/23/26", expected::added_caller(21, "Early Bird", "call 1"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 1, ' ', 2, 0, 0, 1, 120}}, {0, 0, 2, 0, 0, 1, 120}));
  EXPECT_TRUE(tally_is(b.tally(),
                       {.downloads = 1, .dlk = 120, .calls = 1, .posts = 2, .loc = b.log_end(), .date = "12/23/26"},
                       b.sysop_log()));
}

// The screen of the day that ended stays beside the new day's, as it was,
// for a menu to show as yesterday's callers; the next day's replaces it.
TEST_F(NewDay, KeepsYesterdaysScreenBesideTheNewOne) {
  const std::string yesterdays = b.screen();
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen("LOGON1.YST"), yesterdays);
  const std::string todays = b.screen();
  b.new_day("12/24/26");
  b.logon("Night Owl", 3);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen("LOGON1.YST"), todays);
  EXPECT_FALSE(file_exists(b.journal_path()));
}

// A reset by hand starts the screen over, and keeps nothing.
TEST_F(NewDay, AResetByHandKeepsNoYesterday) {
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_FALSE(file_exists(b.screen_path("LOGON1.YST")));
}

// What stands under yesterday's name and no file can be renamed over (a
// directory, a FIFO) keeps no yesterday's screen, and stops nothing: the
// board's day starts, with its first caller, and standard error says why
// yesterday's screen was not kept.
struct no_plain_file {
  const char* what;
  std::function<void(const std::string&)> make;
  std::string reason;
};

void PrintTo(const no_plain_file& c, std::ostream* os) { *os << c.what; }

class YesterdayNotAFile : public ::testing::TestWithParam<no_plain_file> {};

TEST_P(YesterdayNotAFile, StartsTheNewDayWithoutIt) {
  const no_plain_file& c = GetParam();
  if (testing_windows_program() && c.reason != "it is a directory, not a file")
    GTEST_SKIP() << needs_posix_program << "a FIFO is a POSIX file";
  board b;
  yesterday(b);
  c.make(b.screen_path("LOGON1.YST"));
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  // On Windows the host path is the board's own, and is not said twice.
  const std::string host_path = testing_windows_program() ? "" : " (host path AFILES/LOGON1.YST)";
  EXPECT_EQ(r.err,
            expected::said_line("cannot keep yesterday's screen as AFILES\\LOGON1.YST" + host_path + ": " + c.reason +
                                "; the new day starts without it") +
                expected::said_line(expected::new_day("12/23/26", expected::added_caller(21, "Early Bird", "call 1"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 1, ' ', 2, 0, 0, 1, 120}}, {0, 0, 2, 0, 0, 1, 120}));
  EXPECT_TRUE(tally_is(b.tally(),
                       {.downloads = 1, .dlk = 120, .calls = 1, .posts = 2, .loc = b.log_end(), .date = "12/23/26"},
                       b.sysop_log()));
  EXPECT_FALSE(file_exists(b.journal_path()));
}

INSTANTIATE_TEST_SUITE_P(
    Names, YesterdayNotAFile,
    ::testing::Values(no_plain_file{"a directory", [](const std::string& p) { fs::create_directory(p); },
                                    "it is a directory, not a file"},
                      no_plain_file{"a FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); },
                                    "it is not a plain file"}),
    case_name());

// A new day stopped once its change was decided, before either screen took
// its name, is finished by the next run with both.
TEST_F(NewDay, StoppedBeforeItsRenamesIsFinishedWithBothScreens) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "strace stops the run between its renames";
  if (!can_trace()) GTEST_SKIP() << "strace is not installed";
  const std::string yesterdays = b.screen();
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  run_options o;
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(b.run({"LOGON1.ANS"}, o).signal, 9);
  ASSERT_TRUE(file_exists(b.journal_path()));
  EXPECT_EQ(b.screen(), yesterdays);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(b.screen("LOGON1.YST"), yesterdays);
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 1, ' ', 2, 0, 0, 1, 120}}, {0, 0, 2, 0, 0, 1, 120}));
  EXPECT_FALSE(file_exists(b.journal_path()));
}

// The same day on a second board whose sysop reset by hand at the day's
// first second, before the first call: both end byte for byte the same.
TEST_F(NewDay, EndsAsAResetAtTheDaysFirstSecondWould) {
  board by_hand;
  yesterday(by_hand);
  for (board* each : {&b, &by_hand}) {
    each->new_day("12/23/26");
    if (each == &by_hand) {
      ASSERT_EQ(by_hand.reset().exit_code, 0);
    }
    first_call_of_the_day(*each);
    ASSERT_EQ(each->normal().exit_code, 0);
    each->status.uploads = 1;
    each->status.uk = 64;
    each->logon("Second Sam", 22);
    ASSERT_EQ(each->normal().exit_code, 0);
    each->log("   Logon failed\r\n");
    ASSERT_EQ(each->normal().out, expected::failed_logon());
    each->logon("Third Tom", 23);
    each->log(hung_up_line);
    ASSERT_EQ(each->normal().exit_code, 0);
  }
  EXPECT_EQ(b.screen(), by_hand.screen());
  EXPECT_EQ(b.tally(), by_hand.tally());
  EXPECT_EQ(b.screen().size(), expected::screen_size(3));
}

// Telegard runs DAYSTART.BAT after rotating the log and before it saves the
// zeroed statistics, so a reset from there stores yesterday's figures. The
// next run sees yesterday's date and starts the day over.
TEST_F(NewDay, AResetFromDaystartIsHarmless) {
  fs::rename(b.log_path(), b.log_path(1));
  write_bytes(b.log_path(), "");
  ASSERT_EQ(b.reset().exit_code, 0);  // STATUS.DAT still holds yesterday
  EXPECT_EQ(tally_from(b.tally()).date, "12/22/26");
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 1, ' ', 2, 0, 0, 1, 120}}, {0, 0, 2, 0, 0, 1, 120}));
}

TEST_F(NewDay, AFailedLogonFirstLeavesAFreshScreenForTheDay) {
  b.new_day("12/23/26");
  b.status.calls = 1;
  b.save_status();
  b.log("   Logon failed\r\n");
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::failed_logon());
  EXPECT_EQ(r.err, expected::said_line(expected::new_day("12/23/26", expected::no_logon)));
  EXPECT_EQ(b.screen(), expected::fresh());
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end(), .date = "12/23/26"}, b.sysop_log()));
}

TEST_F(NewDay, AScreenThatIsNotACallersScreenIsNotReplaced) {
  const std::string art = "\x1b[2J\x1b[1;33mWelcome!\r\n" + std::string(700, '\xB1');
  write_bytes(b.screen_path(), art);
  const std::string tally = b.tally();
  b.new_day("12/23/26");
  first_call_of_the_day(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::not_a_callers_screen());
  EXPECT_EQ(b.screen(), art);
  EXPECT_EQ(b.tally(), tally);
}

// As Telegard plays it: the day's first logon is counted in the day that
// ended, and Telegard begins the new day, its statistics at 0, in the
// middle of that logon. The first row of the day says call 0, as STATUS.DAT
// does, and shows what the caller did after the day began.
TEST(TelegardsNewDay, TheFirstCallerIsCountedInTheDayThatEndedAndShowsCallZero) {
  board b;
  yesterday(b);
  b.logon("Early Bird", 21, {.date = "12/23/26"});
  b.status.pubpost = 2;
  b.status.downloads = 1;
  b.status.dk = 120;
  b.logoff();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err,
            expected::said_line(expected::new_day("12/23/26", expected::added_caller(21, "Early Bird", "call 0"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 0, ' ', 2, 0, 0, 1, 120}}, {0, 0, 2, 0, 0, 1, 120}));
  EXPECT_TRUE(tally_is(b.tally(), {.downloads = 1, .dlk = 120, .posts = 2, .loc = b.log_end(), .date = "12/23/26"},
                       b.sysop_log()));
}

// A freshly installed Telegard leaves the day undated until its first new
// day, so a reset before then stores an empty date. Once STATUS.DAT is
// dated, that day has begun.
TEST(FirstMidnight, OnAFreshBoardStartsTheNewDay) {
  board b(true);
  ASSERT_EQ(b.reset().exit_code, 0);
  ASSERT_EQ(b.tally().size(), 100U);
  ASSERT_EQ(tally_from(b.tally()).date, "");
  for (const auto& [name, number] : {std::pair{"Night Owl", 3}, {"Late Larry", 4}, {"Third Tom", 5}}) {
    b.logon(name, static_cast<std::int16_t>(number));
    b.logoff(true);
    ASSERT_EQ(b.normal().exit_code, 0);
  }
  ASSERT_EQ(tally_from(b.tally()).date, "");
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  b.status.pubpost = 1;
  b.logoff();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            expected::said_line(expected::new_day("12/24/26", expected::added_caller(21, "Early Bird", "call 0"))));
  // Yesterday's screen and hang-ups are gone.
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 0, ' ', 1, 0, 0, 0, 0}}, {0, 0, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.posts = 1, .loc = b.log_end(), .date = "12/24/26"}, b.sysop_log()));
}

// Without a date to go by (a tally of 20 bytes), the day goes on; the new
// SYSOP.LOG Telegard began is shorter than where the last scan stopped, and
// is scanned from its start.
TEST(RotatedLog, ALogShorterThanThePositionIsScannedFromItsStart) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  for (const auto& [name, number] : {std::pair{"Night Owl", 3}, {"Late Larry", 4}, {"Third Tom", 5}}) {
    b.logon(name, static_cast<std::int16_t>(number));
    b.logoff();
    ASSERT_EQ(b.normal().exit_code, 0);
  }
  const std::int32_t read_to = b.log_end();
  write_bytes(b.tally_path(), b.tally().substr(0, 20));
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  b.logoff();
  ASSERT_LT(b.log_end(), read_to);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  // A Windows program names the log by its DOS path alone.
  const std::string log = testing_windows_program() ? "LOGS\\SYSOP.LOG" : "LOGS\\SYSOP.LOG (host path LOGS/SYSOP.LOG)";
  EXPECT_EQ(r.err, "quendrix: " + log + ": " + std::to_string(b.log_end()) +
                       " bytes, shorter than where the last run stopped (byte " + std::to_string(read_to) +
                       "): a new log, scanned from its start" + expected::error_line_end() +
                       expected::said_line(expected::added_caller(21, "Early Bird", "call 0")));
  EXPECT_EQ(b.screen(), expected::day({{3, "Night Owl", 1, ' ', 0, 0, 0, 0, 0},
                                       {4, "Late Larry", 2, ' ', 0, 0, 0, 0, 0},
                                       {5, "Third Tom", 3, ' ', 0, 0, 0, 0, 0},
                                       {21, "Early Bird", 0, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.loc = b.log_end(), .date = "12/24/26"}, b.sysop_log()));
}

// A STATUS.DAT put back from a backup is dated before the tally's day: the
// run says so and goes on with the day's screen.
TEST(EarlierDate, KeepsTheDaysScreen) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const status_fields backup = b.status;
  b.logon("Dark Rider", 17);
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  b.status = backup;
  b.status.date = b.status.lastdate = "12/22/26";
  b.logon("Amiga Annie", 42);
  b.logoff();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err,
            "quendrix: STATUS.DAT is dated 12/22/26, earlier than the tally's day 12/23/26 (a STATUS.DAT from a "
            "backup?): no new day, the day's screen goes on" +
                expected::error_line_end() + expected::said_line(expected::added_caller(42, "Amiga Annie", "call 1")));
  EXPECT_EQ(b.screen(),
            expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}, {42, "Amiga Annie", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end(), .date = "12/22/26"}, b.sysop_log()));
}

// A tally of 20 bytes, which has no date: the run cannot tell the day and
// goes on with it, and from then on the tally carries the date.
TEST(UndatedTally, IsContinuedAndThenDated) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  std::string twenty = b.tally().substr(0, 20);
  write_bytes(b.tally_path(), twenty);
  b.status.date = "12/24/26";  // a date the tally cannot be held against
  b.save_status();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(b.screen().size(), expected::screen_size(1));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end(), .date = "12/24/26"}, b.sysop_log()));
}

TEST(UndatedTally, AnEmptyDateInStatusDatStartsNoDay) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.status.date = "";
  b.logon("Amiga Annie", 42);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(b.screen().size(), expected::screen_size(2));
  EXPECT_EQ(tally_from(b.tally()).date, "");
}

}  // namespace
}  // namespace quendrix::testing
