// How the tests' Telegard and the sample board play a call: as Telegard's
// own sources do it. A logon by modem is counted and makes the caller
// LASTON.DAT's first record; one at the board's keyboard is logged
// "(Keyboard)" and counted nowhere; a caller who never logs on leaves the
// logon's first lines only; the first logon of a new day is counted in the
// day that ended, its logon line and the day's summary stay in the log moved
// aside and its caller line opens the new log; run with -Q, Telegard logs no
// "Logoff" line. The log lines below are written out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/telegard_files.h"
#include "support/temp_dir.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

namespace quendrix::testing {
namespace {

using namespace std::string_literals;

// Telegard's log lines, its colour codes (byte 3 and one more) and all.
const std::string logon_by_modem_dec_22 =
    "\r\n\x03\x03Logon \x03\x05[3:00 pm  Tue Dec 22, 2026]\x03\x04 (2400 baud)\r\n";
const std::string logon_at_keyboard_dec_22 =
    "\r\n\x03\x03Logon \x03\x05[3:00 pm  Tue Dec 22, 2026]\x03\x04 (Keyboard)\r\n";
const std::string logon_by_modem_dec_23 =
    "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (2400 baud)\r\n";
const std::string activity = "   Read mail, scanned new messages\r\n";
const std::string posted = "   Posted \"Re: the weekend\" on General Discussion\r\n";

// Builds the line that names the caller; its "Today 1" is fixed, so it fits only callers on their
// first call of the day.
std::string caller(const std::string& callernum, const std::string& name_and_number) {
  // The s suffix is needed because the literal holds a zero byte: as a plain C string it would end
  // there and lose the colour code's second byte.
  return "\x03\x03" + callernum + "\x03\x04 -- \x03\x00"s + name_and_number + "\x03\x04 -- \x03\x03Today 1\r\n";
}
// Both values are passed as text. The first follows the posts made in the call: "2" after two
// posts, "0" after none.
std::string call_end(const std::string& read, const std::string& minutes) {
  return "\x03\x04Read: \x03\x03" + read + "\x03\x04 / Time on: \x03\x03" + minutes + "\r\n";
}

telegard::systatrec status_of(const std::string& path) {
  return le::record_from<telegard::systatrec>(read_bytes(path));
}

// Every test starts from a new board dated 12/22/26 in its own temporary directory. The helpers
// read the files from disk at each call, so a test that needs the earlier contents has to save
// them before the next call is played.
class SampleBoardCall : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(sampleboard({"create", "--date", "12/22/26"}).exit_code, 0); }
  run_result sampleboard(std::vector<std::string> args) const {
    // The board's path goes in after the subcommand: {"call", "--no-name"} becomes {"call", board,
    // "--no-name"}. The list must therefore hold at least the subcommand.
    args.insert(args.begin() + 1, b);
    return run_program(sampleboard_binary(), args, {});
  }
  [[nodiscard]] std::string log(const std::string& name = "SYSOP.LOG") const { return read_bytes(b + "/logs/" + name); }
  [[nodiscard]] std::string laston() const { return read_bytes(b + "/gfiles/LASTON.DAT"); }
  [[nodiscard]] telegard::systatrec status() const { return status_of(b + "/STATUS.DAT"); }
  void dark_rider() const {
    // A failed ASSERT here returns from this helper only; the test that called it goes on.
    ASSERT_EQ(sampleboard({"call", "--name", "Dark Rider", "--number", "17", "--posts", "2"}).exit_code, 0);
  }

  temp_dir dir;
  // Built from dir, so it has to be declared after it: members are initialised in the order of
  // declaration.
  std::string b = dir / "board";
};

// The two dates differ on a fresh board: the day's record has none, while lastdate already holds
// the creation date. The caller number starts at 1000, which is why the first counted call in the
// tests below is 1001.
TEST_F(SampleBoardCall, AFreshBoardsDayHasNoDateYet) {
  const telegard::systatrec s = status();
  EXPECT_EQ(telegard::date_text(s.todayzlog.date), "");
  EXPECT_EQ(telegard::strtp2c(s.lastdate), "12/22/26");
  EXPECT_EQ(s.callernum.value(), 1000);
}

TEST_F(SampleBoardCall, ALogonByModemIsCountedAndMakesTheCallerTheLastCaller) {
  dark_rider();
  // Two posts give the posted line twice and a 2 in the closing line; the log ends there, without
  // a logoff line.
  EXPECT_EQ(log(),
            logon_by_modem_dec_22 + caller("1001", "Dark Rider #17") + activity + posted + posted + call_end("2", "5"));
  const telegard::systatrec s = status();
  EXPECT_EQ(s.callernum.value(), 1001);
  EXPECT_EQ(s.todayzlog.calls.value(), 1);
  EXPECT_EQ(s.todayzlog.pubpost.value(), 2);
  const auto first = le::record_from<telegard::lcallers>(laston());
  EXPECT_EQ(telegard::strtp2c(first.name), "Dark Rider");
  EXPECT_EQ(first.number.value(), 17);
  EXPECT_EQ(first.callernum.value(), 1001);
}

TEST_F(SampleBoardCall, ALogonAtTheKeyboardCountsNoCallAndLeavesLastonAlone) {
  dark_rider();
  const std::string before = log();
  const std::string last_callers = laston();
  ASSERT_EQ(sampleboard({"call", "--name", "The SysOp", "--number", "1", "--local", "--posts", "1"}).exit_code, 0);
  // The keyboard logon shows 1001 again, the number of the modem call before it, because it takes
  // no number of its own.
  EXPECT_EQ(log(), before + logon_at_keyboard_dec_22 + caller("1001", "The SysOp #1") + activity + posted +
                       call_end("1", "5"));
  const telegard::systatrec s = status();
  EXPECT_EQ(s.callernum.value(), 1001);
  EXPECT_EQ(s.todayzlog.calls.value(), 1);
  // Posts count even when the call does not: two from Dark Rider and one from the sysop make 3.
  EXPECT_EQ(s.todayzlog.pubpost.value(), 3);
  EXPECT_EQ(laston(), last_callers);
}

TEST_F(SampleBoardCall, ACallerWhoNeverLogsOnLeavesTheLogonsFirstLinesOnly) {
  dark_rider();
  const std::string before = log();
  // The raw bytes are kept, not single fields, so a change anywhere in the status file is noticed.
  const std::string status_before = read_bytes(b + "/STATUS.DAT");
  const std::string last_callers = laston();
  ASSERT_EQ(sampleboard({"call", "--name", "Zero Cool", "--number", "9", "--failed", "--hangup"}).exit_code, 0);
  ASSERT_EQ(sampleboard({"call", "--no-name"}).exit_code, 0);
  // Two calls give two logon lines. Only the one that tried a name adds a line about the attempt,
  // and neither has a caller line or a closing line.
  EXPECT_EQ(log(), before + logon_by_modem_dec_22 +
                       "\x03\x08>>\x03\x01 Illegal logon attempt! Tried: Zero Cool #9 PW=\"secret\"\r\n" +
                       logon_by_modem_dec_22);
  EXPECT_EQ(read_bytes(b + "/STATUS.DAT"), status_before);
  EXPECT_EQ(laston(), last_callers);
}

// Without -Q Telegard waits for the next call and logs the call's end.
TEST_F(SampleBoardCall, ABoardThatStaysUpLogsTheLogoff) {
  ASSERT_EQ(sampleboard({"call", "--name", "Dark Rider", "--number", "17", "--stays-up"}).exit_code, 0);
  // The logoff line comes after the closing line and, unlike the logon line, has no blank line
  // before it.
  EXPECT_EQ(log(), logon_by_modem_dec_22 + caller("1001", "Dark Rider #17") + activity + call_end("0", "5") +
                       "\x03\x03Logoff \x03\x05[3:00 pm  Tue Dec 22, 2026]\r\n");
}

// One call is split over two days here: its logon and signup close the old log, and the caller
// line and all that follows open the new one. The counters split the same way.
TEST_F(SampleBoardCall, TheFirstLogonOfADayIsCountedInTheDayThatEnded) {
  dark_rider();
  const std::string days_log = log();
  ASSERT_EQ(
      sampleboard({"call", "--name", "Early Bird", "--number", "21", "--new", "--posts", "1", "--date", "12/23/26"})
          .exit_code,
      0);
  // The new user's signup and the call go into the day that ended.
  EXPECT_EQ(log("SYSOP1.LOG"), days_log + logon_by_modem_dec_23 + "\x03\x08 ***\x03\x03 NewUser\x03\x08 ***\r\n" +
                                   "\r\nTotal time on........: 0\r\n"
                                   "Percent of activity..: 0.0% (2 calls)\r\n"
                                   "New users............: 1\r\n"
                                   "Public posts.........: 2\r\n"
                                   "Private mail sent....: 0\r\n"
                                   "Feedback sent........: 0\r\n"
                                   "Critical Errors......: 0\r\n"
                                   "Downloads today......: 0-0k\r\n"
                                   "Uploads today........: 0-0k\r\n");
  EXPECT_EQ(log(), "\r\n---------------- SysOp log for 12/23/26 ----------------\r\n\r\n\r\n" +
                       caller("1002", "Early Bird #21") + activity + "   New user application completed\r\n" + posted +
                       call_end("1", "5"));
  const telegard::systatrec s = status();
  EXPECT_EQ(telegard::date_text(s.todayzlog.date), "12/23/26");
  EXPECT_EQ(telegard::strtp2c(s.lastdate), "12/23/26");
  // The caller number runs on across days, from 1001 to 1002, while the day's counters start
  // again.
  EXPECT_EQ(s.callernum.value(), 1002);
  // Zero although Early Bird is on the board: the call and the signup were counted in the old day,
  // and only the post made after the change falls in the new one.
  EXPECT_EQ(s.todayzlog.calls.value(), 0);
  EXPECT_EQ(s.todayzlog.newusers.value(), 0);
  EXPECT_EQ(s.todayzlog.pubpost.value(), 1);
  EXPECT_EQ(le::record_from<telegard::lcallers>(laston()).number.value(), 21);
}

// Stopped in the middle of the call: counted and named first in
// LASTON.DAT at the logon, STATUS.DAT saved then, and none of the call's
// lines in the log.
TEST_F(SampleBoardCall, AStoppedCallIsCountedButLeavesNothingInTheLog) {
  dark_rider();
  const std::string before = log();
  ASSERT_EQ(
      sampleboard({"call", "--name", "Lost Soul", "--number", "13", "--new", "--posts", "3", "--stopped"}).exit_code,
      0);
  EXPECT_EQ(log(), before);
  const telegard::systatrec s = status();
  EXPECT_EQ(s.callernum.value(), 1002);
  EXPECT_EQ(s.todayzlog.calls.value(), 2);
  EXPECT_EQ(s.todayzlog.newusers.value(), 1);
  EXPECT_EQ(s.todayzlog.pubpost.value(), 2);  // Dark Rider's; Lost Soul's never saved
  const auto first = le::record_from<telegard::lcallers>(laston());
  EXPECT_EQ(telegard::strtp2c(first.name), "Lost Soul");
  EXPECT_EQ(first.callernum.value(), 1002);
}

// At a new day's start Telegard closes the day's log, with the call's logon
// line and the day's summary in it, and makes the new one; stopped then,
// the new log stays empty.
TEST_F(SampleBoardCall, AStoppedFirstCallOfADayLeavesTheNewLogEmpty) {
  dark_rider();
  const std::string days_log = log();
  ASSERT_EQ(sampleboard({"call", "--name", "Lost Soul", "--number", "13", "--date", "12/23/26", "--stopped"}).exit_code,
            0);
  EXPECT_EQ(log("SYSOP1.LOG").substr(0, days_log.size() + logon_by_modem_dec_23.size()),
            days_log + logon_by_modem_dec_23);
  EXPECT_NE(log("SYSOP1.LOG").find("(2 calls)"), std::string::npos);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(status().callernum.value(), 1002);
}

// The tests' own board plays the same.
TEST(BoardCall, ALogonAtTheKeyboardCountsNoCallAndLeavesLastonAlone) {
  board b;
  b.logon("Dark Rider", 17);
  // A copy, taken before the second logon changes the board, so that it can serve as the expected
  // state at the end.
  const status_fields after_remote = b.status;
  const std::string last_callers = read_bytes(b.laston_path());
  const std::string before = read_bytes(b.log_path());
  b.logon("The SysOp", 1, {.local = true});
  b.logoff();
  // The modem caller already had number 1042, and the keyboard logon repeats it. The logoff adds
  // the closing line alone.
  EXPECT_EQ(read_bytes(b.log_path()),
            before + "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (Keyboard)\r\n" +
                caller("1042", "The SysOp #1") + activity + call_end("0", "1"));
  EXPECT_EQ(b.status.calls, after_remote.calls);
  EXPECT_EQ(b.status.callernum, after_remote.callernum);
  EXPECT_EQ(read_bytes(b.laston_path()), last_callers);
  // The fields above are the board's own in memory; this checks that the file on disk was left as
  // it was too.
  EXPECT_EQ(read_bytes(b.status_path()), status_dat(after_remote));
}

TEST(BoardCall, TheFirstLogonOfADayLeavesItsLogonLineInTheDaysLog) {
  board b;
  b.logon("Dark Rider", 17);
  b.logoff();
  const std::string days_log = read_bytes(b.log_path());
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  const std::string old_log = read_bytes(b.log_path(1));
  const std::string first_logon = "\r\n\x03\x03Logon \x03\x05[3:00 pm  Thu Dec 24, 2026]\x03\x04 (2400 baud)\r\n";
  // Only the start is compared, since the day's summary follows. Should the log be too short,
  // substr returns what there is and the comparison fails without throwing.
  ASSERT_EQ(old_log.substr(0, days_log.size() + first_logon.size()), days_log + first_logon);
  // Dark Rider and Early Bird: the new day's first logon is in the old day's count.
  EXPECT_NE(old_log.find("(2 calls)"), std::string::npos) << old_log;
  // No closing line is expected, because Early Bird has not logged off when the log is read.
  EXPECT_EQ(read_bytes(b.log_path()), "\r\n---------------- SysOp log for 12/24/26 ----------------\r\n\r\n\r\n" +
                                          caller("1043", "Early Bird #21") + activity);
  EXPECT_EQ(b.status.calls, 0);
  EXPECT_EQ(b.status.date, "12/24/26");
  EXPECT_EQ(b.status.lastdate, "12/24/26");
}

TEST(BoardCall, AStoppedCallIsCountedButLeavesNothingInTheLog) {
  board b;
  b.logon("Dark Rider", 17);
  b.logoff();
  const std::string before = read_bytes(b.log_path());
  b.logon_then_stopped("Lost Soul", 13, {.new_user = true});
  EXPECT_EQ(read_bytes(b.log_path()), before);
  EXPECT_EQ(b.status.callernum, 1043);
  EXPECT_EQ(b.status.calls, 2);
  EXPECT_EQ(read_bytes(b.status_path()), status_dat(b.status));
  EXPECT_EQ(read_bytes(b.laston_path()).substr(0, sizeof(telegard::lcallers)),
            laston_record(pascal("Lost Soul", 37), 13, 1043));
  // The next call's lines go after the ones before the stopped call.
  b.logon("Amiga Annie", 42);
  EXPECT_EQ(read_bytes(b.log_path()),
            before + "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (2400 baud)\r\n" +
                caller("1044", "Amiga Annie #42") + activity);
}

TEST(BoardCall, AStoppedFirstCallOfADayLeavesTheNewLogEmpty) {
  board b;
  b.logon("Dark Rider", 17);
  b.logoff();
  const std::string days_log = read_bytes(b.log_path());
  b.logon_then_stopped("Early Bird", 21, {.date = "12/24/26"});
  const std::string first_logon = "\r\n\x03\x03Logon \x03\x05[3:00 pm  Thu Dec 24, 2026]\x03\x04 (2400 baud)\r\n";
  EXPECT_EQ(read_bytes(b.log_path(1)).substr(0, days_log.size() + first_logon.size()), days_log + first_logon);
  EXPECT_NE(read_bytes(b.log_path(1)).find("(2 calls)"), std::string::npos);
  EXPECT_EQ(read_bytes(b.log_path()), "");
}

// What a sysop does to the log between calls.
TEST(BoardLog, IsDeletedOrCutToItsLastLines) {
  board b;
  b.log("one\r\ntwo\r\nthree\r\n");
  b.keep_last_log_lines(2);
  EXPECT_EQ(read_bytes(b.log_path()), "two\r\nthree\r\n");
  b.keep_last_log_lines(5);
  EXPECT_EQ(read_bytes(b.log_path()), "two\r\nthree\r\n");
  b.delete_log();
  EXPECT_FALSE(file_exists(b.log_path()));
  // Telegard starts a new one.
  b.no_name();
  EXPECT_EQ(read_bytes(b.log_path()), "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (2400 baud)\r\n");
}

TEST(BoardCall, WithoutQuitAfterCallEveryCallEndsWithALogoffLine) {
  board b;
  // Has to be set before the call is played, as it decides whether the call's end is logged.
  b.quits_after_call = false;
  b.no_name();
  // Nobody gave a name, so the logoff follows the logon line directly, with no caller line or
  // closing line between them.
  EXPECT_EQ(read_bytes(b.log_path()),
            "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (2400 baud)\r\n"
            "\x03\x03Logoff \x03\x05[3:00 pm  Wed Dec 23, 2026]\r\n");
}

}  // namespace
}  // namespace quendrix::testing
