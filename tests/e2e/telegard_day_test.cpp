// A day on a board as Telegard makes it, end to end: ten calls (remote
// callers who post, two new users' signups, a wrong password, a dropped
// carrier, the sysop at the board's own keyboard, a caller who gives no
// name, and two calls after midnight), each followed by the run a node's
// batch loop makes once Telegard quits. After every run the screen, the
// tally, standard output and standard error are compared byte for byte
// with what the call should leave, on a board that has seen a midnight
// before and on a freshly installed one, whose STATUS.DAT carries no date
// until its first midnight.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"

namespace quendrix::testing {
namespace {

struct call {
  const char* what;
  std::function<void(board&)> play;
  std::optional<expected::row_fields> row;  // the row the run adds; none for a call without a logon
  expected::totals_fields totals;           // the day's totals then
  std::string said;                         // the run's line on standard error
  bool new_day = false;                     // the run starts the day's screen first
};

std::string add(std::int16_t& counter, int n) {
  counter = static_cast<std::int16_t>(counter + n);
  return {};
}

const std::vector<call>& the_day() {
  using expected::added_caller;
  static const std::vector<call> calls = {
      {"Dark Rider posts twice and downloads a file",
       [](board& b) {
         b.logon("Dark Rider", 17);
         add(b.status.pubpost, 2);
         add(b.status.downloads, 1);
         b.status.dk += 230;
         b.logoff();
       },
       expected::row_fields{17, "Dark Rider", 1, ' ', 2, 0, 0, 1, 230},
       {0, 0, 2, 0, 0, 1, 230},
       added_caller(17, "Dark Rider", "call 1")},
      {"Amiga Annie signs up and uploads three files",
       [](board& b) {
         b.logon("Amiga Annie", 42, {.new_user = true});
         add(b.status.uploads, 3);
         b.status.uk += 512;
         b.logoff();
       },
       expected::row_fields{42, "Amiga Annie <new>", 2, ' ', 0, 3, 512, 0, 0},
       {1, 0, 2, 3, 512, 1, 230},
       added_caller(42, "Amiga Annie", "call 2, new user")},
      {"Zero Cool gives a wrong password",
       [](board& b) { b.wrong_password("Zero Cool", 9); },
       std::nullopt,
       {1, 0, 2, 3, 512, 1, 230},
       std::string(expected::no_logon)},
      {"Modem Mike posts and drops carrier",
       [](board& b) {
         b.logon("Modem Mike", 23);
         add(b.status.pubpost, 1);
         b.logoff(true);
       },
       expected::row_fields{23, "Modem Mike", 3, '*', 1, 0, 0, 0, 0},
       {1, 1, 3, 3, 512, 1, 230},
       added_caller(23, "Modem Mike", "call 3, hung up")},
      // Telegard counts no local call and leaves LASTON.DAT to Modem Mike.
      {"the sysop logs on at the board's keyboard and posts",
       [](board& b) {
         b.logon("The SysOp", 1, {.local = true});
         add(b.status.pubpost, 1);
         b.logoff();
       },
       expected::row_fields{1, "The SysOp", 3, ' ', 1, 0, 0, 0, 0},
       {1, 1, 4, 3, 512, 1, 230},
       added_caller(1, "The SysOp", "call 3, local")},
      {"a caller gives no name",
       [](board& b) { b.no_name(); },
       std::nullopt,
       {1, 1, 4, 3, 512, 1, 230},
       std::string(expected::no_logon)},
      {"Night Owl signs up, posts and downloads two files",
       [](board& b) {
         b.logon("Night Owl", 31, {.new_user = true});
         add(b.status.pubpost, 1);
         add(b.status.downloads, 2);
         b.status.dk += 1400;
         b.logoff();
       },
       expected::row_fields{31, "Night Owl <new>", 4, ' ', 1, 0, 0, 2, 1400},
       {2, 1, 5, 3, 512, 3, 1630},
       added_caller(31, "Night Owl", "call 4, new user")},
      {"Data Dave posts three times",
       [](board& b) {
         b.logon("Data Dave", 12);
         add(b.status.pubpost, 3);
         b.logoff();
       },
       expected::row_fields{12, "Data Dave", 5, ' ', 3, 0, 0, 0, 0},
       {2, 1, 8, 3, 512, 3, 1630},
       added_caller(12, "Data Dave", "call 5")},
      // The day's first logon: Telegard counts the call in the day that
      // ended, then begins the new one with its statistics at 0.
      {"after midnight Early Bird is the first to log on and posts",
       [](board& b) {
         b.logon("Early Bird", 21, {.date = "12/24/26"});
         add(b.status.pubpost, 1);
         b.logoff();
       },
       expected::row_fields{21, "Early Bird", 0, ' ', 1, 0, 0, 0, 0},
       {0, 0, 1, 0, 0, 0, 0},
       expected::new_day("12/24/26", added_caller(21, "Early Bird", "call 0")),
       true},
      {"Late Larry downloads a file and drops carrier",
       [](board& b) {
         b.logon("Late Larry", 5);
         add(b.status.downloads, 1);
         b.status.dk += 120;
         b.logoff(true);
       },
       expected::row_fields{5, "Late Larry", 1, '*', 0, 0, 0, 1, 120},
       {0, 1, 1, 0, 0, 1, 120},
       added_caller(5, "Late Larry", "call 1, hung up")},
  };
  return calls;
}

class TelegardDay : public ::testing::TestWithParam<bool> {};

TEST_P(TelegardDay, EveryCallEndsUpAsTelegardCountedIt) {
  const bool freshly_installed = GetParam();
  board b(freshly_installed);
  ASSERT_EQ(b.reset().exit_code, 0);
  ASSERT_EQ(tally_from(b.tally()).date, freshly_installed ? "" : "12/23/26");

  std::vector<expected::row_fields> rows;
  std::int16_t hangups = 0;
  bool after_midnight = false;
  for (const call& c : the_day()) {
    SCOPED_TRACE(c.what);
    const std::string screen_before = b.screen();
    c.play(b);
    const run_result r = b.normal();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, expected::said_line(c.said));
    if (c.new_day) {
      rows.clear();
      hangups = 0;
      after_midnight = true;
    }
    if (c.row) {
      rows.push_back(*c.row);
      if (c.row->hup == '*') ++hangups;
      EXPECT_EQ(r.out, (c.row->hup == '*' ? "\a" : "") + expected::sweep());
      EXPECT_EQ(b.screen(), expected::day(rows, c.totals));
    } else {
      EXPECT_EQ(r.out, expected::failed_logon());
      EXPECT_EQ(b.screen(), screen_before);
    }
    const tally_fields t = tally_from(b.tally());
    EXPECT_EQ(t.hangups, hangups);
    EXPECT_EQ(t.loc, b.log_end());
    // Until its first midnight a fresh board's statistics carry no date.
    EXPECT_EQ(t.date, after_midnight ? "12/24/26" : freshly_installed ? "" : "12/23/26");
  }
  // The tally holds the new day's statistics, its one hang-up and the end
  // of the new log.
  EXPECT_TRUE(tally_is(
      b.tally(),
      {.downloads = 1, .dlk = 120, .hangups = 1, .calls = 1, .posts = 1, .loc = b.log_end(), .date = "12/24/26"},
      b.sysop_log()));
}

INSTANTIATE_TEST_SUITE_P(Boards, TelegardDay, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FreshlyInstalled" : "AfterAMidnight");
                         });

}  // namespace
}  // namespace quendrix::testing
