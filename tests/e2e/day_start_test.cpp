// Telegard's day start as the tests of a new day play it: sampleboard
// newday on a sample board and board::new_day on the test board. Both leave
// what Telegard leaves at the first logon of a new day, before that
// caller's own lines: the old logs a day older, the day's log closed with
// its summary, a new log with the new day's heading, and STATUS.DAT's day
// zeroed and dated.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/telegard_files.h"
#include "support/temp_dir.h"
#include "telegard/systatrec.h"

namespace quendrix::testing {
namespace {

telegard::systatrec status_of(const std::string& path) {
  return le::record_from<telegard::systatrec>(read_bytes(path));
}

// Turning a record back into its bytes lets one EXPECT_EQ compare two records in full, with no
// list of fields to keep up to date.
std::string file_bytes(const telegard::systatrec& s) {
  const auto b = le::bytes_of(s);
  return {b.begin(), b.end()};
}

std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string le32(long v) { return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>((v >> 16) & 0xFFFF)); }

// One of ZLOG.DAT's 45-byte records, written out by hand: the date (a
// Pascal string of 9 bytes), the five baud counts and the minutes active
// (0 here), the calls, new users, public posts, private posts, feedback and
// critical errors, the uploads and downloads, and their kilobytes.
std::string zlog_record(const std::string& date, int calls, int newusers, int posts, int uploads, long uk,
                        int downloads, long dk) {
  std::string r(1, static_cast<char>(date.size()));
  r += date + std::string(8 - date.size(), '\0');
  r += std::string(12, '\0') + le16(calls) + le16(newusers) + le16(posts) + std::string(6, '\0');
  return r + le16(uploads) + le16(downloads) + le32(uk) + le32(dk);
}
const std::string undated_zlog_record(45, '\0');

class SampleBoardNewDay : public ::testing::Test {
 protected:
  // The board's directory goes in right after the subcommand: {"call", "--name", ...} runs as
  // call, b, --name, ... The list must therefore hold at least the subcommand, or begin() + 1
  // would lie past its end.
  run_result sampleboard(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, b);
    return run_program(sampleboard_binary(), args, {});
  }
  std::string log(const std::string& name) const { return b + "/logs/" + name; }

  temp_dir dir;
  // Built from dir, so it has to stay declared after it: members are initialised in the order of
  // their declaration.
  std::string b = dir / "board";
};

TEST_F(SampleBoardNewDay, ClosesTheDaysLogAndZeroesTheDay) {
  ASSERT_EQ(sampleboard({"create", "--date", "12/22/26"}).exit_code, 0);
  ASSERT_EQ(sampleboard({"call", "--name", "Dark Rider", "--number", "17", "--posts", "2", "--downloads", "1", "--dlk",
                         "70000"})
                .exit_code,
            0);
  ASSERT_EQ(sampleboard({"call", "--name", "Amiga Annie", "--number", "42", "--new", "--uploads", "3", "--ulk", "512"})
                .exit_code,
            0);
  const std::string days_log = read_bytes(log("SYSOP.LOG"));
  const telegard::systatrec before = status_of(b + "/STATUS.DAT");

  const run_result r = sampleboard({"newday", "--date", "12/23/26"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  status_fields day;
  day.calls = 2;
  day.newusers = 1;
  day.pubpost = 2;
  day.uploads = 3;
  day.uk = 512;
  day.downloads = 1;
  day.dk = 70000;
  EXPECT_EQ(read_bytes(log("SYSOP1.LOG")), days_log + day_summary(day));
  EXPECT_EQ(read_bytes(log("SYSOP.LOG")), day_heading("12/23/26"));
  EXPECT_FALSE(file_exists(log("SYSOP2.LOG")));
  // The day that ended goes into Telegard's history of days, which it
  // makes with two undated records the first time.
  EXPECT_EQ(read_bytes(b + "/gfiles/ZLOG.DAT"),
            zlog_record("12/22/26", 2, 1, 2, 3, 512, 1, 70000) + undated_zlog_record + undated_zlog_record);

  // Nothing but the day's date and statistics changes.
  telegard::systatrec want = before;
  want.lastdate = "12/23/26";
  want.todayzlog = {};
  want.todayzlog.date = "12/23/26";
  EXPECT_EQ(file_bytes(status_of(b + "/STATUS.DAT")), file_bytes(want));
  // Each new day goes in front of the ones before.
  ASSERT_EQ(sampleboard({"newday", "--date", "12/24/26"}).exit_code, 0);
  EXPECT_EQ(read_bytes(b + "/gfiles/ZLOG.DAT"), zlog_record("12/23/26", 0, 0, 0, 0, 0, 0, 0) +
                                                    zlog_record("12/22/26", 2, 1, 2, 3, 512, 1, 70000) +
                                                    undated_zlog_record + undated_zlog_record);
}

TEST_F(SampleBoardNewDay, MovesTheOldLogsUpADayAndDropsTheOldestKept) {
  ASSERT_EQ(sampleboard({"create"}).exit_code, 0);
  // The loops below count on seven kept logs; another default would fail here first.
  ASSERT_EQ(status_of(b + "/STATUS.DAT").backsysoplogs, 7);
  // Each log holds its own number, so its contents show where it came from.
  for (int n = 1; n <= 7; ++n) write_bytes(log("SYSOP" + std::to_string(n) + ".LOG"), "day " + std::to_string(n));
  write_bytes(log("SYSOP.LOG"), "today\r\n");

  ASSERT_EQ(sampleboard({"newday", "--date", "12/23/26"}).exit_code, 0);

  EXPECT_EQ(read_bytes(log("SYSOP1.LOG")), "today\r\n" + day_summary({.calls = 0}));
  // SYSOP2.LOG now holds "day 1" and SYSOP7.LOG "day 6"; "day 7" is gone, not moved on to
  // SYSOP8.LOG.
  for (int n = 2; n <= 7; ++n)
    EXPECT_EQ(read_bytes(log("SYSOP" + std::to_string(n) + ".LOG")), "day " + std::to_string(n - 1)) << n;
  EXPECT_FALSE(file_exists(log("SYSOP8.LOG")));
  EXPECT_EQ(read_bytes(log("SYSOP.LOG")), day_heading("12/23/26"));
}

TEST_F(SampleBoardNewDay, NeedsTheNewDate) {
  ASSERT_EQ(sampleboard({"create"}).exit_code, 0);
  const std::string status = read_bytes(b + "/STATUS.DAT");
  // A missing date and one with a four-digit year both end with exit code 2, and before anything
  // is written: STATUS.DAT keeps its bytes and no log is moved.
  EXPECT_EQ(sampleboard({"newday"}).exit_code, 2);
  EXPECT_EQ(sampleboard({"newday", "--date", "12/23/2026"}).exit_code, 2);
  EXPECT_EQ(read_bytes(b + "/STATUS.DAT"), status);
  EXPECT_FALSE(file_exists(log("SYSOP1.LOG")));
}

TEST(BoardNewDay, ClosesTheDaysLogAndZeroesTheDay) {
  board t;
  t.logon("Dark Rider", 17);
  t.status.uploads = 2;
  t.status.uk = 300;
  t.save_status();
  write_bytes(t.log_path(1), "yesterday");
  const std::string days_log = read_bytes(t.log_path());
  const status_fields day = t.status;

  t.new_day("12/24/26");

  EXPECT_EQ(read_bytes(t.log_path(2)), "yesterday");
  EXPECT_EQ(read_bytes(t.log_path(1)), days_log + day_summary(day));
  EXPECT_EQ(read_bytes(t.log_path()), day_heading("12/24/26"));
  EXPECT_EQ(read_bytes(t.zlog_path()),
            zlog_record("12/23/26", 1, 0, 0, 2, 300, 0, 0) + undated_zlog_record + undated_zlog_record);
  const std::string status = read_bytes(t.status_path());
  const std::size_t day_at = offsetof(telegard::systatrec, todayzlog);
  status_fields dated = day;
  dated.lastdate = "12/24/26";
  EXPECT_EQ(status.substr(0, day_at), status_dat(dated).substr(0, day_at)) << "only the day and its date change";
  const telegard::zlogrec today = status_of(t.status_path()).todayzlog;
  EXPECT_EQ(telegard::date_text(today.date), "12/24/26");
  const telegard::today_stats zero = telegard::today_from(today);
  EXPECT_EQ(std::vector<int>({zero.calls, zero.newusers, zero.pubpost, zero.uploads, zero.downloads, zero.uk, zero.dk}),
            std::vector<int>(7, 0));
}

}  // namespace
}  // namespace quendrix::testing
