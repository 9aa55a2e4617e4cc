// A day on a board: a reset run, then a normal run after each call, with the
// screen, the tally file and standard output compared byte for byte against
// the expected screen and output.
#include <gtest/gtest.h>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

using namespace std::string_literals;

class Day : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(b.reset().exit_code, 0); }

  board b;
};

TEST_F(Day, AResetWritesTheFreshScreenAndANewTally) {
  b.status.calls = 3;
  b.status.newusers = 1;
  b.status.pubpost = 4;
  b.status.uploads = 2;
  b.status.downloads = 5;
  b.status.uk = 70000;  // low 16 bits: 4464
  b.status.dk = 40000;  // low 16 bits, signed: -25536
  b.save_status();
  b.log("old data");
  b.set_tally({.hangups = 9, .loc = 8});
  const run_result r = b.reset();
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(b.screen(), expected::fresh());
  EXPECT_TRUE(tally_is(b.tally(),
                       {.downloads = 5,
                        .uploads = 2,
                        .dlk = -25536,
                        .ulk = 4464,
                        .hangups = 0,
                        .calls = 3,
                        .posts = 4,
                        .newusers = 1,
                        .loc = b.log_end()},
                       b.sysop_log()));
}

TEST_F(Day, TheFirstCallerReplacesThePlaceholder) {
  b.logon("Dark Rider", 17);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.exit_code, 0);
  const std::string screen = b.screen();
  ASSERT_EQ(screen.size(), expected::screen_size(1));
  EXPECT_EQ(screen, expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .loc = b.log_end()}, b.sysop_log()));
}

TEST_F(Day, EachCallerAddsARowUnderThePreviousOne) {
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Amiga Annie", 42);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string screen = b.screen();
  ASSERT_EQ(screen.size(), expected::screen_size(2));
  EXPECT_EQ(screen, expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::lead_in() +
                        expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
  EXPECT_EQ(expected::row_of(screen, 2), expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}));
}

TEST_F(Day, TheCallersActivityIsTheDifferenceSinceTheLastRun) {
  b.status.uploads = 5;
  b.status.uk = 400;
  b.status.pubpost = 2;
  b.save_status();
  ASSERT_EQ(b.reset().exit_code, 0);
  b.status.uploads = 8;
  b.status.uk = 520;
  b.status.pubpost = 3;
  b.status.downloads = 2;
  b.status.dk = 300;
  b.logon("Busy Caller", 9);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::day({{9, "Busy Caller", 1, ' ', 1, 3, 120, 2, 300}}, {0, 0, 3, 8, 520, 2, 300}));
  EXPECT_TRUE(tally_is(b.tally(),
                       {.downloads = 2,
                        .uploads = 8,
                        .dlk = 300,
                        .ulk = 520,
                        .hangups = 0,
                        .calls = 1,
                        .posts = 3,
                        .newusers = 0,
                        .loc = b.log_end()},
                       b.sysop_log()));
}

TEST_F(Day, ACallerWhoHungUpIsMarkedAndCounted) {
  b.logon("Dropped Carrier", 5);
  b.log(hung_up_line);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, "\a" + expected::sweep());
  EXPECT_EQ(b.screen(), expected::day({{5, "Dropped Carrier", 1, '*', 0, 0, 0, 0, 0}}, {0, 1, 0, 0, 0, 0, 0}));
  b.logon("Calm Caller", 6);
  ASSERT_EQ(b.normal().out, expected::sweep());
  EXPECT_EQ(expected::row_of(b.screen(), 2), expected::row({6, "Calm Caller", 2, ' ', 0, 0, 0, 0, 0}));
  EXPECT_EQ(tally_from(b.tally()).hangups, 1);
}

TEST_F(Day, TwoHangUpsRingTwiceAndCountTwice) {
  b.logon("Twice", 5);
  b.log(hung_up_line + activity_line + hung_up_line);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, "\a\a" + expected::sweep());
  EXPECT_EQ(tally_from(b.tally()).hangups, 2);
}

TEST_F(Day, ANewUserIsMarkedNew) {
  b.status.newusers = 1;
  b.logon("Fresh Face", 43);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::day({{43, "Fresh Face <new>", 1, ' ', 0, 0, 0, 0, 0}}, {1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Day, ALocalRunShowsTheCommandLinesCallerAndNeverNew) {
  b.status.newusers = 1;
  b.logon("Someone Else", 43);
  ASSERT_EQ(b.run({"LOGON1.ANS", "LOCAL", "1", "The SysOp"}).exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 1), expected::row({1, "The SysOp", 1, ' ', 0, 0, 0, 0, 0}));
}

// Telegard leaves LASTON.DAT to the last caller who came in by modem and
// counts no call for a logon at the board's keyboard; the log's caller line
// names the sysop, and the row is the sysop's, as a local run would make it.
TEST_F(Day, ALogonAtTheKeyboardIsTheRowOfTheUserTheLogNames) {
  b.logon("Dark Rider", 17);
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  b.status.newusers = 1;  // a signup at the keyboard still shows no mark, as in a local run
  b.logon("The SysOp", 1, {.local = true});
  b.status.pubpost = 1;
  b.logoff();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(1, "The SysOp", "call 1, new user, local")));
  EXPECT_EQ(b.screen(),
            expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}, {1, "The SysOp", 1, ' ', 1, 0, 0, 0, 0}},
                          {1, 0, 1, 0, 0, 0, 0}));
  // The next caller by modem is LASTON.DAT's again.
  b.logon("Amiga Annie", 42);
  b.logoff();
  const run_result next = b.normal();
  EXPECT_EQ(next.err, expected::said_line(expected::added_caller(42, "Amiga Annie", "call 2")));
}

// The caller lines Telegard writes, and others: only a line that names
// another user than LASTON.DAT's first record ("Last Caller" #7, caller
// 1041) with a caller number no lower than that record's is a local logon.
struct caller_line_case {
  const char* what;
  std::string line;  // the log's caller line, up to the end of its "Today" mark
  expected::row_fields row;
  std::string notes;
};

class LoggedCaller : public ::testing::TestWithParam<caller_line_case> {};

TEST_P(LoggedCaller, NamesTheRowOnlyForALocalLogon) {
  const caller_line_case& c = GetParam();
  board b;
  b.set_laston(laston_record(pascal("Last Caller", 37), 7, 1041));
  ASSERT_EQ(b.reset().exit_code, 0);
  b.log("\r\n" + c.line + " 1\r\n" + activity_line);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(c.row.number, c.row.name, c.notes)));
  EXPECT_EQ(b.screen(), expected::day({c.row}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, LoggedCaller,
    ::testing::Values(
        caller_line_case{"Telegard's line", "\x03\x03" "1041\x03\x04 -- \x03\x00" "The SysOp #1\x03\x04 -- \x03\x03Today"s,
                         {1, "The SysOp", 0, ' '}, "call 0, local"},
        caller_line_case{"without colour codes", "1041 -- The SysOp #1 -- Today", {1, "The SysOp", 0, ' '},
                         "call 0, local"},
        // A name is data: its control bytes are shown as "?".
        caller_line_case{"a name with control bytes", "1041 -- Ev\x1b[2Jil\x07 #66 -- Today", {66, "Ev?[2Jil?", 0, ' '},
                         "call 0, local"},
        caller_line_case{"the user LASTON.DAT names", "1041 -- LAST CALLER #7 -- Today", {7, "Last Caller", 0, ' '},
                         "call 0"},
        caller_line_case{"no user number", "1041 -- The SysOp -- Today", {7, "Last Caller", 0, ' '}, "call 0"},
        caller_line_case{"an earlier caller number", "1040 -- Zero Cool #9 -- Today", {7, "Last Caller", 0, ' '},
                         "call 0"},
        caller_line_case{"a name of 37 characters", "1041 -- " + std::string(37, 'N') + " #3 -- Today",
                         {7, "Last Caller", 0, ' '}, "call 0"},
        caller_line_case{"a line longer than any caller line", std::string(200, '-') + "1041 -- The SysOp #1 -- Today",
                         {7, "Last Caller", 0, ' '}, "call 0"},
        caller_line_case{"the mark in a message's subject", "   Posted \"Today", {7, "Last Caller", 0, ' '}, "call 0"}),
    testing::case_name());
// clang-format on

TEST_F(Day, WithoutTheMarkTheScreenStaysByteForByte) {
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string before = b.screen();
  b.status.pubpost = 4;  // something happened in a call that never logged on
  b.save_status();
  b.log("   Logon failed: wrong password\r\n");
  const run_result r = b.normal();
  EXPECT_EQ(r.out, expected::failed_logon());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(b.screen(), before);
  // The statistics move on, attributed to nobody; the log position too.
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .posts = 4, .loc = b.log_end()}, b.sysop_log()));
  b.logon("Next", 2);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 2), expected::row({2, "Next", 2, ' ', 0, 0, 0, 0, 0}));
}

TEST_F(Day, NamesAndBoardLinesWithColourCodesPercentsAndControlBytes) {
  b.status.bbsname = pascal("100% ^3Pure\x03\x05 BBS\x1b[2J", 81);
  b.save_status();
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::fresh("100% Pure BBS?[2J 555-555-0100"));
  b.status.calls = 1;
  b.save_status();
  b.log(caller_line(1042, "x", 66, 1));  // the user LASTON.DAT names
  b.set_laston(laston_record(pascal("^1Evil\x1b[31m%s\x07", 37), 66));
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 1), expected::row({66, "Evil?[31m%s?", 1, ' ', 0, 0, 0, 0, 0}));
}

TEST_F(Day, ALongNameIsPrintedWholeAndTheNextRowStillFits) {
  b.status.newusers = 1;
  b.logon(std::string(36, 'L'), 1);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Short", 2);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::day({{1, std::string(36, 'L') + " <new>", 1, ' ', 0, 0, 0, 0, 0},
                                       {2, "Short", 2, ' ', 0, 0, 0, 0, 0}},
                                      {1, 0, 0, 0, 0, 0, 0}));
}

// Once a total is wider than its field the tail grows, and every later row
// must still start right after the bottom border's lead-in.
TEST_F(Day, AfterAWideTotalEveryRowStillGoesUnderThePreviousOne) {
  std::vector<expected::row_fields> rows;
  const int callers = 4;
  // DL-K totals of 31000, 32000, 33000 and 34000: the low 16 bits turn
  // negative at the third call, which therefore gained nothing.
  const int dk_gained[callers] = {31000, 1000, 0, 1000};
  for (int k = 1; k <= callers; ++k) {
    b.status.downloads = static_cast<std::int16_t>(60 * k);  // 120 by the second call
    b.status.dk = 30000 + 1000 * k;
    b.logon("Leech " + std::to_string(k), static_cast<std::int16_t>(k));
    ASSERT_EQ(b.normal().exit_code, 0);
    rows.push_back({k, "Leech " + std::to_string(k), k, ' ', 0, 0, 0, 60, dk_gained[k - 1]});
  }
  const std::int16_t dk_total = static_cast<std::int16_t>(30000 + 1000 * callers);
  EXPECT_EQ(b.screen(), expected::day(rows, {0, 0, 0, 0, 0, 60 * callers, dk_total}));
}

TEST_F(Day, AResetOverADayOfRowsStartsAFreshScreen) {
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::fresh());
  EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
}

// A reset starts the screen from now: the calls logged before it are not
// read again.
TEST_F(Day, AResetMakesTheNextScanStartAtTheLogsEnd) {
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_EQ(b.normal().out, expected::failed_logon());  // the old logon is not seen again
  EXPECT_EQ(b.screen(), expected::fresh());
}

TEST(RefusedScreen, AFileThatIsNotACallersScreenIsNeverWrittenInto) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const std::string art = "\x1b[2J\x1b[1;33mWelcome to the board!\r\n" + std::string(700, '\xB1');
  write_bytes(b.screen_path("MAIN.ANS"), art);
  b.logon("Dark Rider", 17);
  const std::string tally_before = b.tally();
  const run_result r = b.run({"MAIN.ANS"});
  EXPECT_EQ(r.out, expected::not_a_callers_screen());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("quendrix MAIN.ANS RESET"), std::string::npos) << r.err;
  EXPECT_EQ(b.screen("MAIN.ANS"), art);
  EXPECT_EQ(b.tally(), tally_before);
  const run_result tiny = (write_bytes(b.screen_path("TINY.ANS"), "x"), b.run({"TINY.ANS"}));
  EXPECT_EQ(tiny.exit_code, 1);
  EXPECT_EQ(b.screen("TINY.ANS"), "x");
}

TEST(RefusedScreen, AScreenWithAnEarlierVersionsCreditTextsIsContinued) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  std::string screen = b.screen();
  const auto at = screen.find(expected::credit_first);
  screen.replace(at, expected::credit_first.size(), " (C) An Earlier Version, 1994... ");
  write_bytes(b.screen_path(), screen);
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen(), screen.substr(0, expected::row_at(1)) +
                            expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
}

// Telegard shows LOGON.ANS and then LOGON1 to LOGON9 at logon, so the name
// a sysop gives may well be art of their own: a reset replaces a callers
// screen or makes a missing one, and leaves anything else alone.
TEST(RefusedScreen, AResetNeverReplacesAFileItDidNotWrite) {
  board b;
  const std::string art = "\x1b[2J\x1b[1;33mWelcome to the board!\r\n" + std::string(700, '\xB1');
  write_bytes(b.screen_path(), art);
  const run_result r = b.reset();
  EXPECT_EQ(r.out, expected::not_a_callers_screen());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("AFILES\\LOGON1.ANS"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("choose an unused name"), std::string::npos) << r.err;
  EXPECT_EQ(b.screen(), art);
  EXPECT_FALSE(file_exists(b.tally_path()));

  // An unused name is made, and a callers screen replaced.
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  EXPECT_EQ(b.screen("CALLERS.ANS"), expected::fresh());
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.run({"CALLERS.ANS"}).exit_code, 0);
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  EXPECT_EQ(b.screen("CALLERS.ANS"), expected::fresh());
  EXPECT_EQ(b.screen(), art);
}

}  // namespace
}  // namespace quendrix::testing
