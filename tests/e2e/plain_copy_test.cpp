// The screen's plain copy, NAME.MSG, beside the screen: made by a reset and
// kept in step by every run, its fields the screen's own (read here from
// both files by parsers of the tests' own), never in place of a sysop's
// own NAME.MSG, and named after the screen where the screen really lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_plain.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
namespace plain = expected::plain;

// What a screen or a plain copy shows: the board line, each caller's
// fields and the day's totals, as text.
struct shown_fields {
  std::string board;
  std::vector<std::vector<std::string>> rows;  // number, name, calls, mark, posts, UL, UL-K, DL, DL-K
  std::vector<std::string> totals;             // new users, hang-ups, posts, UL, UL-K, DL, DL-K
  friend bool operator==(const shown_fields&, const shown_fields&) = default;
};

void PrintTo(const shown_fields& f, std::ostream* os) {
  *os << "board \"" << f.board << "\"";
  for (const auto& row : f.rows) {
    *os << "\n  row";
    for (const std::string& field : row) *os << " [" << field << "]";
  }
  *os << "\n  totals";
  for (const std::string& t : f.totals) *os << " [" << t << "]";
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const std::regex totals_text(
    R"(Totals -->  New Users: *(-?\d+)   HangUps: *(-?\d+)   Posts: *(-?\d+) +(-?\d+) +(-?\d+) +(-?\d+) +(-?\d+))");

std::vector<std::string> totals_in(const std::string& text) {
  std::smatch m;
  if (!std::regex_search(text, m, totals_text)) return {};
  return {m[1], m[2], m[3], m[4], m[5], m[6], m[7]};
}

// The screen: its board line between its colours, each row between the
// list box's colour sequences, the totals after the rows.
shown_fields fields_of_screen(const std::string& screen) {
  shown_fields f;
  const std::string board_start = "\xBA \x1b[0;1;33;44m";
  const std::size_t board = screen.find(board_start) + board_start.size();
  f.board = trimmed(screen.substr(board, 70));
  const std::regex row(
      "\xBA\x1b\\[0;1;36;44m # *(-?\\d+) ([^\x1b]*?) +(-?\\d+)   (.)    *(-?\\d+)  *(-?\\d+) *(-?\\d+)  *(-?\\d+) "
      "*(-?\\d+) \x1b\\[0;1;36;44m\xBA");
  for (auto it = std::sregex_iterator(screen.begin(), screen.end(), row); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    f.rows.push_back({m[1], trimmed(m[2]), m[3], m[4], m[5], m[6], m[7], m[8], m[9]});
  }
  f.totals = totals_in(screen);
  return f;
}

// The plain copy, line by line: the board line, each caller's line and
// the lines that go on with a long name, the totals line.
shown_fields fields_of_plain_copy(const std::string& copy) {
  shown_fields f;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < copy.size();) {
    const std::size_t end = copy.find("\r\n", at);
    lines.push_back(copy.substr(at, end - at));
    at = end + 2;
  }
  f.board = trimmed(lines.at(1).substr(4, 70));
  const std::regex row(R"(  \|  *(-?\d+) (.*?) +(-?\d+)   (.)    *(-?\d+)  *(-?\d+) *(-?\d+)  *(-?\d+) *(-?\d+) \|)");
  const std::regex more(R"(  \|       (.*?) *\|)");
  std::smatch m;
  for (std::size_t i = 6; i < lines.size(); ++i) {
    if (std::regex_match(lines[i], m, row)) {
      f.rows.push_back({m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]});
    } else if (!f.rows.empty() && std::regex_match(lines[i], m, more)) {
      // The name goes on where the line broke it.
      f.rows.back()[1] = trimmed(f.rows.back()[1] + std::string(m[1]));
    }
  }
  f.totals = totals_in(copy);
  return f;
}

// What the plain copy shows of a screen's text: Telegard's codes "@", "^"
// and "&", and bytes from 128 up, as "?".
std::string as_plain(std::string text) {
  for (char& c : text)
    if (c == '@' || c == '^' || c == '&' || static_cast<unsigned char>(c) >= 128) c = '?';
  return text;
}
shown_fields as_plain(shown_fields f) {
  f.board = as_plain(f.board);
  for (auto& row : f.rows) row[1] = as_plain(row[1]);
  return f;
}

std::string plain_copy_path(const board& b, const std::string& name = "LOGON1.MSG") { return b.screen_path(name); }
std::string plain_copy_of(const board& b, const std::string& name = "LOGON1.MSG") {
  return read_bytes(plain_copy_path(b, name));
}

TEST(PlainCopy, IsMadeByAResetAndKeptInStepWithTheScreenByEveryRun) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b), plain::fresh());
  b.logon("Dark Rider", 17);
  b.logoff(true);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b), plain::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {0, 1, 0, 0, 0, 0, 0}));
  // A run that records no call leaves the screen, and so its copy.
  b.wrong_password("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b), plain::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {0, 1, 0, 0, 0, 0, 0}));
  b.logon("Night Owl", 3, {.new_user = true});
  b.status.pubpost = 1;
  b.status.uploads = 2;
  b.status.uk = 150;
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b),
            plain::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}, {3, "Night Owl <new>", 2, ' ', 1, 2, 150, 0, 0}},
                       {1, 1, 1, 2, 150, 0, 0}));
  // A reset starts the copy over with the screen.
  ASSERT_EQ(b.reset().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b), plain::fresh());
}

// Through a day of every kind of call, the plain copy shows each field of
// each row, and the totals and board line, as the screen does: read from
// both files after every run and compared.
TEST(PlainCopy, ShowsTheScreensFieldsAfterEveryRunOfADay) {
  board b;
  b.status.bbsname = pascal("Sysop's @ Place & Co", 81);
  b.save_status();
  ASSERT_EQ(b.reset().exit_code, 0);
  const auto compare = [&b](const std::string& after) {
    const shown_fields screen = fields_of_screen(b.screen());
    const shown_fields copy = fields_of_plain_copy(plain_copy_of(b));
    EXPECT_EQ(copy, as_plain(screen)) << "after " << after;
    return screen.rows.size();
  };
  compare("the reset");
  b.logon("Dark Rider", 17);
  b.status.downloads = 3;
  b.status.dk = 1200;
  b.logoff(true);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(compare("a caller who hung up"), 1U);
  b.logon("Night Owl", 3, {.new_user = true});
  b.status.pubpost = 12;
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(compare("a new user"), 2U);
  b.logon("The SysOp", 1, {.local = true});
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(compare("a logon at the keyboard"), 3U);
  b.logon("Someone", 44);
  b.status.downloads = 120;  // 117 for this caller: wider than its column
  b.logoff();
  ASSERT_EQ(b.run({"LOGON1.ANS", "LOCAL", "4", "Ann@Home ^Mix^ & A Name Far Longer Than Its Column"}).exit_code, 0);
  EXPECT_EQ(compare("a local run with a long name and a wide count"), 4U);
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(compare("the first call of a new day"), 1U);
}

// Telegard shows NAME.MSG to callers without ANSI: one the sysop wrote for
// them is theirs, and stays, whatever stands there. The run says so once
// and records its call on the screen all the same.
struct sysops_own {
  const char* what;
  std::function<void(const std::string& path)> make;
  bool posix_only;
  const char* said;
};

void PrintTo(const sysops_own& c, std::ostream* os) { *os << c.what; }

class SysopsOwnPlainCopy : public ::testing::TestWithParam<sysops_own> {};

TEST_P(SysopsOwnPlainCopy, IsLeftAloneAndTheScreenGoesOn) {
  const sysops_own& c = GetParam();
  if (c.posix_only && testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX links";
  board b;
  c.make(plain_copy_path(b));
  const auto left = [&b] {
    return fs::is_symlink(plain_copy_path(b))     ? "<link to " + fs::read_symlink(plain_copy_path(b)).string() + ">"
           : fs::is_directory(plain_copy_path(b)) ? std::string("<directory>")
                                                  : plain_copy_of(b);
  };
  const std::string before = left();
  const std::string named =
      testing_windows_program() ? "AFILES\\LOGON1.MSG" : "AFILES\\LOGON1.MSG (host path AFILES/LOGON1.MSG)";
  const std::string note = expected::said_line(
      named + ": " + std::string(c.said) +
      ", so it is left as it is: callers without ANSI are shown it, not the screen's plain copy (rename it, and the "
      "next run writes the plain copy there)");
  const run_result reset = b.reset();
  EXPECT_EQ(reset.exit_code, 0) << reset.err;
  const std::string host = testing_windows_program() ? "AFILES\\LOGON1.ANS" : "AFILES/LOGON1.ANS";
  EXPECT_EQ(reset.err, note + expected::said_line(expected::reset_made("AFILES\\LOGON1.ANS", host)));
  b.logon("Dark Rider", 17);
  const run_result call = b.normal();
  EXPECT_EQ(call.exit_code, 0) << call.err;
  EXPECT_EQ(call.err, note + expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_EQ(left(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SysopsOwnPlainCopy,
    ::testing::Values(
        sysops_own{"a text for callers without ANSI",
                   [](const std::string& p) { write_bytes(p, "Today's callers are shown in colour only.\r\n"); }, false,
                   "not a plain copy Quendrix wrote (its end is not one's)"},
        sysops_own{"an empty file", [](const std::string& p) { write_bytes(p, ""); }, false,
                   "not a plain copy Quendrix wrote (its end is not one's)"},
        sysops_own{"a link", [](const std::string& p) { fs::create_symlink("LOGON.MSG", p); }, true,
                   "a link, which Quendrix never makes"},
        sysops_own{"a directory", [](const std::string& p) { fs::create_directory(p); }, false, "not a plain file"}),
    case_name());

// A screen may itself be named NAME.MSG: it has no plain copy, and goes on.
TEST(PlainCopy, IsNoneForAScreenNamedMsg) {
  board b;
  ASSERT_EQ(b.run({"CALLERS.MSG", "RESET"}).exit_code, 0);
  b.logon("Dark Rider", 17);
  const run_result r = b.run({"CALLERS.MSG"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen("CALLERS.MSG"), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(b.afiles())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"CALLERS.MSG"});
}

// A screen named without an extension, as Telegard's menus name a display
// file: CALLERS gives CALLERS.MSG.
TEST(PlainCopy, OfAScreenWithoutAnExtensionIsNameDotMsg) {
  board b;
  ASSERT_EQ(b.run({"CALLERS", "RESET"}).exit_code, 0);
  EXPECT_EQ(plain_copy_of(b, "CALLERS.MSG"), plain::fresh());
}

// A linked screen's copy lies beside the file the link leads to, named
// after it, as yesterday's screen does; beside the link is nothing new.
TEST(PlainCopy, OfALinkedScreenIsNamedAfterTheLinksTarget) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "symbolic links are planted as POSIX links";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  temp_dir art;
  fs::rename(b.screen_path(), art / "DAY.ANS");
  fs::remove(plain_copy_path(b));
  fs::create_symlink(art / "DAY.ANS", b.screen_path());
  b.logon("Dark Rider", 17);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_bytes(art / "DAY.MSG"), plain::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(plain_copy_path(b))));
  // Linked beside the screen's link, as the README says, the callers
  // without ANSI get it there.
  fs::create_symlink(art / "DAY.MSG", plain_copy_path(b));
  b.logon("Amiga Annie", 42);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b),
            plain::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}, {42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(fs::is_symlink(plain_copy_path(b)));
}

// A board whose screen an older version made, in the middle of its day:
// the first run makes the plain copy from the screen's rows, whether it
// records a call or not.
struct upgrade_case {
  const char* what;
  bool a_call;
};

void PrintTo(const upgrade_case& c, std::ostream* os) { *os << c.what; }

class AfterAnUpgrade : public ::testing::TestWithParam<upgrade_case> {};

TEST_P(AfterAnUpgrade, ThePlainCopyIsMadeFromTheScreensRows) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  b.logoff();
  b.logon("Night Owl", 3);
  b.logoff();
  b.set_tally({.calls = 2, .loc = b.log_end()});
  const std::vector<expected::row_fields> rows = {{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0},
                                                  {3, "Night Owl", 2, ' ', 1, 0, 0, 2, 460}};
  write_bytes(b.screen_path(), expected::day(rows, {0, 1, 1, 0, 0, 2, 460}));
  fs::remove(plain_copy_path(b));
  if (GetParam().a_call) {
    b.logon("Amiga Annie", 42);
    b.logoff();
  } else {
    b.no_name();
  }
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  if (GetParam().a_call) {
    // The new row's totals are the board's, after all three calls.
    std::vector<expected::row_fields> now = rows;
    now.push_back({42, "Amiga Annie", 3, ' ', 0, 0, 0, 0, 0});
    EXPECT_EQ(plain_copy_of(b), plain::day(now, {}));
  } else {
    EXPECT_EQ(plain_copy_of(b), plain::day(rows, {0, 1, 1, 0, 0, 2, 460}));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, AfterAnUpgrade,
                         ::testing::Values(upgrade_case{"a call", true}, upgrade_case{"a run without a logon", false}),
                         case_name());

// At a new day yesterday's screen is kept as NAME.YST, and no plain copy of
// it: Telegard pairs NAME.MSG with NAME.ANS only, by a name without its
// extension, and a menu shows NAME.YST by its full name.
TEST(PlainCopy, StartsAnewWithTheDay) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Night Owl", 3);
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  b.logoff();
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(plain_copy_of(b), plain::day({{21, "Early Bird", 0, ' ', 0, 0, 0, 0, 0}}));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(b.afiles())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LOGON1.ANS", "LOGON1.MSG", "LOGON1.YST"}));
}

}  // namespace
}  // namespace quendrix::testing
