// A real board's bad days, played through the tests' Telegard as Telegard
// plays them: the clock set back and mended, a reset by hand in the middle
// of the day, SYSOP.LOG deleted or cut to its last lines between calls,
// Telegard stopped in the middle of a call, and a new user as the first
// caller after midnight. Each run's screen, tally, output and summary are
// compared byte for byte with what the day should leave.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <utility>
#include <vector>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

using expected::added_caller;
using expected::said_line;

// A Windows program names the log by its DOS path alone.
std::string log_said() {
  return testing_windows_program() ? "LOGS\\SYSOP.LOG" : "LOGS\\SYSOP.LOG (host path LOGS/SYSOP.LOG)";
}

const std::string posted = "   Posted \"Re: the weekend\" on General Discussion\r\n";

// A call as Telegard logs it: the logon, `posts` posts, the end.
void call(board& b, const std::string& name, std::int16_t number, int posts = 0, bool hung_up = false,
          const call_options& how = {}) {
  b.logon(name, number, how);
  for (int i = 0; i < posts; ++i) b.log(posted);
  b.status.pubpost = static_cast<std::int16_t>(b.status.pubpost + posts);
  b.logoff(hung_up);
}

// What a run says of a call Telegard counted but never logged.
std::string added_unlogged(int number, const std::string& name, int calls) {
  return added_caller(number, name,
                      "call " + std::to_string(calls) + ", not in the log: Telegard was stopped during the call");
}

// The clock was a day ahead, and the sysop mends it: Telegard begins a day
// whenever a logon's date is another than the one it last began a day on,
// an earlier one too. Its new day is a new day here: yesterday's screen is
// kept and the day's first call, whose lines outgrow the old log's, gets
// its row.
TEST(ClockSetBack, TelegardsNewDayIsANewDay) {
  board b;
  b.status.date = b.status.lastdate = "12/24/26";
  b.save_status();
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Amiga Annie", 42);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string days_screen = b.screen();
  const std::int32_t old_end = b.log_end();

  call(b, "Early Bird", 21, 5, false, {.date = "12/23/26"});
  ASSERT_GT(b.log_end(), old_end) << "the new day's log outgrows the old one's";
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, said_line(expected::new_day("12/23/26", added_caller(21, "Early Bird", "call 0"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 0, ' ', 5, 0, 0, 0, 0}}, {0, 0, 5, 0, 0, 0, 0}));
  EXPECT_EQ(b.screen("LOGON1.YST"), days_screen);
  EXPECT_TRUE(tally_is(b.tally(), {.posts = 5, .loc = b.log_end(), .date = "12/23/26"}, b.sysop_log(), 1044));
}

// The clock jumped a day ahead just before a call, which began a day of its
// own with that one call (counted, as every day's first, in the day before:
// the day counts 0 calls). Mended, the next call begins Telegard's day
// again, and counts 0 calls too: as many as the tally's, not fewer. Its new
// SYSOP.LOG shows it all the same.
TEST(ClockSetBack, AfterADayOfOneCallTelegardsNewDayIsANewDay) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17, 0, false, {.date = "12/24/26"});
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string days_screen = b.screen();
  ASSERT_EQ(days_screen, expected::day({{17, "Dark Rider", 0, ' ', 0, 0, 0, 0, 0}}));

  call(b, "Early Bird", 21, 2, false, {.date = "12/23/26"});
  ASSERT_EQ(b.status.calls, 0);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(expected::new_day("12/23/26", added_caller(21, "Early Bird", "call 0"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 0, ' ', 2, 0, 0, 0, 0}}, {0, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(b.screen("LOGON1.YST"), days_screen);
}

// A STATUS.DAT put back from a backup is dated earlier and counts fewer of
// the day's calls, but the day's log goes on: no new day.
TEST(ClockSetBack, AStatusDatFromABackupWithTheDaysLogGoingOnIsNoNewDay) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  status_fields backup = b.status;
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Amiga Annie", 42);
  ASSERT_EQ(b.normal().exit_code, 0);
  backup.date = backup.lastdate = "12/22/26";
  b.status = backup;
  call(b, "Night Owl", 31);
  ASSERT_LT(b.status.calls, 2);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err,
            "quendrix: STATUS.DAT is dated 12/22/26, earlier than the tally's day 12/23/26 (a STATUS.DAT from a "
            "backup?): no new day, the day's screen goes on" +
                expected::error_line_end() + said_line(added_caller(31, "Night Owl", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0},
                                       {42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0},
                                       {31, "Night Owl", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_FALSE(file_exists(b.screen_path("LOGON1.YST")));
}

// A reset in the middle of the day (a sysop's first evening after some
// calls, or by hand) starts the screen from then: the next caller's row
// shows that call alone, not an earlier caller's hang-up.
TEST(ResetMidDay, TheNextRunSeesOnlyTheCallsAfterIt) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Modem Mike", 23, 1, true);
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Data Dave", 12);
  ASSERT_EQ(b.normal().exit_code, 0);

  const run_result reset = b.reset();
  ASSERT_EQ(reset.exit_code, 0) << reset.err;
  EXPECT_EQ(reset.err, said_line(expected::reset_done));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 2, .posts = 1, .loc = b.log_end()}, b.sysop_log(), 1043));

  call(b, "Amiga Annie", 42, 2);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, said_line(added_caller(42, "Amiga Annie", "call 3")));
  EXPECT_EQ(b.screen(), expected::day({{42, "Amiga Annie", 3, ' ', 2, 0, 0, 0, 0}}, {0, 0, 3, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 3, .posts = 3, .loc = b.log_end()}, b.sysop_log(), 1044));
}

// A fresh board may have no SYSOP.LOG yet; Telegard starts one at its next
// logon. The reset goes ahead, and the next run reads that log from its
// start.
TEST(ResetMidDay, WithoutASysopLogTheNextRunReadsTheNewOneFromItsStart) {
  board b;
  b.delete_log();
  const run_result reset = b.reset();
  ASSERT_EQ(reset.exit_code, 0) << reset.err;
  EXPECT_EQ(reset.out, expected::sweep());
  EXPECT_TRUE(tally_is(b.tally(), {.loc = 0}, "", 1041));
  call(b, "Dark Rider", 17);
  const run_result r = b.normal();
  EXPECT_EQ(r.err, said_line(added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
}

// The sysop deletes SYSOP.LOG between calls; Telegard starts a new one,
// which soon grows past where the last run stopped. Its first call gets
// its row.
TEST(LogEdited, ALogDeletedAndStartedAnewIsReadFromItsStart) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::int32_t read_to = b.log_end();

  b.delete_log();
  call(b, "Amiga Annie", 42, 3);
  ASSERT_GT(b.log_end(), read_to) << "the new log outgrows the old position";
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "quendrix: " + log_said() + ": what the last run read last (before byte " + std::to_string(read_to) +
                       ") is not in it: a new log, scanned from its start" + expected::error_line_end() +
                       said_line(added_caller(42, "Amiga Annie", "call 2")));
  EXPECT_EQ(b.screen(),
            expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}, {42, "Amiga Annie", 2, ' ', 3, 0, 0, 0, 0}},
                          {0, 0, 3, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 2, .posts = 3, .loc = b.log_end()}, b.sysop_log(), 1043));
}

struct cut_case {
  const char* what;
  std::size_t lines;  // of the log's last lines the sysop keeps
};

class LogCut : public ::testing::TestWithParam<cut_case> {};

// The sysop cuts SYSOP.LOG to its last lines between calls: the next run
// goes on after what the last one read, and the old hang-ups in the lines
// kept mark nobody.
TEST_P(LogCut, TheNextRunGoesOnAfterWhatTheLastOneRead) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Modem Mike", 23, 1, true);
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Data Dave", 12, 0, true);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::int32_t read_to = b.log_end();
  const std::string screen = b.screen();

  b.keep_last_log_lines(GetParam().lines);
  const std::int32_t kept = b.log_end();
  ASSERT_LT(kept, read_to);
  call(b, "Amiga Annie", 42, 1);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, "quendrix: " + log_said() + ": what the last run read last ends at byte " + std::to_string(kept) +
                       ", no longer at byte " + std::to_string(read_to) +
                       " (the log was cut or edited since): scanned from there" + expected::error_line_end() +
                       said_line(added_caller(42, "Amiga Annie", "call 3")));
  EXPECT_EQ(b.screen(), expected::day({{23, "Modem Mike", 1, '*', 1, 0, 0, 0, 0},
                                       {12, "Data Dave", 2, '*', 0, 0, 0, 0, 0},
                                       {42, "Amiga Annie", 3, ' ', 1, 0, 0, 0, 0}},
                                      {0, 2, 2, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.hangups = 2, .calls = 3, .posts = 2, .loc = b.log_end()}, b.sysop_log(), 1044));
}

INSTANTIATE_TEST_SUITE_P(Logs, LogCut,
                         ::testing::Values(cut_case{"to the last call s four lines", 4},
                                           cut_case{"to its last ten lines", 10}),
                         case_name());

// Cut by bytes rather than lines (a tool that keeps a log's last few
// hundred bytes), the log begins in the middle of a line the last run read,
// here Modem Mike's caller line: the run goes on after what it read, and
// his hang-up, which the lines kept still show, marks nobody.
TEST(LogEdited, ALogCutInTheMiddleOfALineGoesOnAfterWhatTheLastRunRead) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Modem Mike", 23, 1, true);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::int32_t read_to = b.log_end();
  const std::string log = b.sysop_log();
  write_bytes(b.log_path(), log.substr(log.rfind("Modem Mike")));
  const std::int32_t kept = b.log_end();

  call(b, "Amiga Annie", 42);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(log_said() + ": what the last run read last ends at byte " + std::to_string(kept) +
                             ", no longer at byte " + std::to_string(read_to) +
                             " (the log was cut or edited since): scanned from there") +
                       said_line(added_caller(42, "Amiga Annie", "call 2")));
  EXPECT_EQ(b.screen(),
            expected::day({{23, "Modem Mike", 1, '*', 1, 0, 0, 0, 0}, {42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}},
                          {0, 1, 1, 0, 0, 0, 0}));
}

struct stopped_case {
  const char* what;
  // Telegard stopped in the middle of that call, and what happened before
  // the next one.
  std::function<void(board&)> between;
};

class StoppedCall : public ::testing::TestWithParam<stopped_case> {};

// Telegard is stopped in the middle of Lost Soul's call: the call is
// counted and LASTON.DAT names it, but none of its lines reached the log.
// Once Amiga Annie's caller line shows it over, Lost Soul gets a row in
// front of hers, with no hang-up mark and nothing done (Telegard saves a
// call's figures at its end).
TEST_P(StoppedCall, GetsItsRowOnceALaterCallShowsItOver) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string log_before = b.sysop_log();
  b.logon_then_stopped("Lost Soul", 13);
  ASSERT_EQ(b.sysop_log(), log_before);
  GetParam().between(b);

  call(b, "Amiga Annie", 42, 1);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, said_line(added_unlogged(13, "Lost Soul", 2) + "; " + added_caller(42, "Amiga Annie", "call 3")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0},
                                       {13, "Lost Soul", 2, ' ', 0, 0, 0, 0, 0},
                                       {42, "Amiga Annie", 3, ' ', 1, 0, 0, 0, 0}},
                                      {0, 0, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 3, .posts = 1, .loc = b.log_end()}, b.sysop_log(), 1044));
  // The next call is only itself.
  call(b, "Night Owl", 31);
  ASSERT_EQ(b.normal().err, said_line(added_caller(31, "Night Owl", "call 4")));
}

INSTANTIATE_TEST_SUITE_P(Nodes, StoppedCall,
                         ::testing::Values(stopped_case{"the node started again", [](board&) {}},
                                           // A front end that runs Quendrix after the emulator ends, however it
                                           // ended: that run cannot tell the call from one still going on at
                                           // another node, and adds no row.
                                           stopped_case{"a run right after it",
                                                        [](board& b) {
                                                          const run_result r = b.normal();
                                                          ASSERT_EQ(r.out, expected::failed_logon());
                                                          ASSERT_EQ(r.err, said_line(expected::no_logon));
                                                        }},
                                           // Callers who never reach the logon are no calls.
                                           stopped_case{"a wrong password and a new user who hangs up after it",
                                                        [](board& b) {
                                                          b.wrong_password("Zero Cool", 9);
                                                          b.new_user_hung_up();
                                                        }}),
                         case_name());

// Telegard stopped in the last call before midnight: the day's first caller
// shows it over. Its row comes first on the new day's screen, with its
// place in the day that ended, which Telegard files in ZLOG.DAT.
TEST(StoppedCall, BeforeMidnightGetsItsRowWithItsPlaceInTheDayThatEnded) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon_then_stopped("Lost Soul", 13);
  call(b, "Early Bird", 21, 0, false, {.date = "12/24/26"});
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(expected::new_day("12/24/26", added_unlogged(13, "Lost Soul", 2) + "; " +
                                                               added_caller(21, "Early Bird", "call 0"))));
  EXPECT_EQ(b.screen(),
            expected::day({{13, "Lost Soul", 2, ' ', 0, 0, 0, 0, 0}, {21, "Early Bird", 0, ' ', 0, 0, 0, 0, 0}}));
}

// A call still going on at another node never gets a row early: its caller
// line is in the log, and the run after another node's call names the later
// caller alone, as LASTON.DAT's first record.
TEST(StoppedCall, ACallStillGoingOnAtAnotherNodeGetsNoRow) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Night Owl", 31);    // node 1, still on
  call(b, "Amiga Annie", 42);  // node 2
  const run_result r = b.normal();
  EXPECT_EQ(r.err, said_line(added_caller(42, "Amiga Annie", "call 2")));
  EXPECT_EQ(b.screen(), expected::day({{42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}}));
}

// A new user is the first caller after midnight. Telegard counts the new
// user before the logon, in the day that ended, and then begins the new
// one: STATUS.DAT's new day has no new users, but the day that ended, as
// Telegard files it in ZLOG.DAT, has one more than the tally counted.
TEST(NewUserAtMidnight, GetsTheNewUserMark) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Night Owl", 31);
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Early Bird", 21, 1, false, {.new_user = true, .date = "12/24/26"});
  ASSERT_EQ(b.status.newusers, 0);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(expected::new_day("12/24/26", added_caller(21, "Early Bird", "call 0, new user"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird <new>", 0, ' ', 1, 0, 0, 0, 0}}, {0, 0, 1, 0, 0, 0, 0}));
  // The next caller of the day is no new user.
  call(b, "Late Larry", 5);
  ASSERT_EQ(b.normal().err, said_line(added_caller(5, "Late Larry", "call 1")));
}

// Only the day's first caller was counted in the day that ended: a new user
// who signed up there before midnight gave the day that ended its count.
TEST(NewUserAtMidnight, AnOldNewUserMarksNoOneAfterMidnight) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Night Owl", 31, 0, false, {.new_user = true});
  ASSERT_EQ(b.normal().exit_code, 0);
  call(b, "Early Bird", 21, 0, false, {.date = "12/24/26"});
  const run_result r = b.normal();
  EXPECT_EQ(r.err, said_line(expected::new_day("12/24/26", added_caller(21, "Early Bird", "call 0"))));
  EXPECT_EQ(b.screen(), expected::day({{21, "Early Bird", 0, ' ', 0, 0, 0, 0, 0}}));
}

// A run of an older version reads and writes the tally's first 29 bytes
// alone: it moves the position and leaves the place behind, which the next
// run of this version sees no longer matching it and leaves alone, going by
// the position.
TEST(Upgrade, APlaceAnOlderVersionLeftBehindIsNotUsed) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string left_behind = b.tally().substr(29);
  // An older version's run after Amiga Annie's call.
  call(b, "Amiga Annie", 42);
  write_bytes(b.tally_path(), tally_dat({.calls = 2, .loc = b.log_end()}) + left_behind);
  call(b, "Night Owl", 31);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(added_caller(31, "Night Owl", "call 3")));
  EXPECT_EQ(b.screen(),
            expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}, {31, "Night Owl", 3, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 3, .loc = b.log_end()}, b.sysop_log(), 1044));
}

// The same on a new day, whose new log the older version's run read to
// just as many bytes as this version's last run had read of the day before:
// the position it leaves is the one the place was taken at, but the place
// is yesterday's. It is no more the tally's place than after any other run
// of an older version: Early Bird's hang-up, which that run counted, marks
// nobody else.
TEST(Upgrade, APlaceAnOlderVersionLeftBehindIsNotUsedWhereItsPositionCameBackByChance) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  call(b, "Dark Rider", 17, 12);
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::int32_t read_to = b.log_end();
  const std::string left_behind = b.tally().substr(29);
  // An older version's run after Early Bird's call, the day's first.
  call(b, "Early Bird", 21, 0, true, {.date = "12/24/26"});
  ASSERT_LT(b.log_end() + 5, read_to);
  b.log("   " + std::string(static_cast<std::size_t>(read_to - b.log_end() - 5), '.') + "\r\n");
  ASSERT_EQ(b.log_end(), read_to);
  write_bytes(b.screen_path(), expected::day({{21, "Early Bird", 0, '*', 0, 0, 0, 0, 0}}, {0, 1, 0, 0, 0, 0, 0}));
  write_bytes(b.tally_path(),
              tally_dat({.hangups = 1, .calls = 0, .loc = b.log_end(), .date = "12/24/26"}) + left_behind);

  call(b, "Night Owl", 31);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, said_line(added_caller(31, "Night Owl", "call 1")));
  EXPECT_EQ(b.screen(),
            expected::day({{21, "Early Bird", 0, '*', 0, 0, 0, 0, 0}, {31, "Night Owl", 1, ' ', 0, 0, 0, 0, 0}},
                          {0, 1, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quendrix::testing
