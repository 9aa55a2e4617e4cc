// quendrix --check SCREEN, run as a sysop runs it in the board's directory:
// a good board's whole report byte for byte, each way a run would fail
// with its verdict and exit code 1, the tally's day, and that the check
// changes nothing on the board, not even with a journal pending or as root
// on another user's board.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "support/board.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/lock_holder.h"
#include "support/syscall_steps.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

bool windows() { return testing_windows_program(); }

// The host's own line end, which the report's lines end with.
std::string eol() { return windows() ? "\r\n" : "\n"; }

// A path of this host as the program under test names it: under wine,
// whose drive Z: is the root, in Windows' form.
std::string shown(const std::string& path) {
  if (!windows()) return path;
  std::string p = "Z:" + path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}
std::string sep() { return windows() ? "\\" : "/"; }

// Who the test runs as, as the report names owners: POSIX hosts only.
std::string me() {
  const passwd* pw = ::getpwuid(::geteuid());
  const std::string name = pw != nullptr ? pw->pw_name : std::to_string(::geteuid());
  return name + " (uid " + std::to_string(::geteuid()) + ", gid " + std::to_string(::getegid()) + ")";
}
std::string owned() { return windows() ? "" : ", owner " + me(); }

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

run_result check(const board& b, const std::string& screen = "LOGON1.ANS", run_options o = {}) {
  return b.run({"--check", screen}, o);
}

// The report's last line.
std::string verdict_of(const std::string& out) {
  const std::string end = eol();
  if (out.size() < end.size() || out.substr(out.size() - end.size()) != end) return "(no line end at the end)";
  const std::size_t start = out.rfind(end, out.size() - end.size() - 1);
  return out.substr(start == std::string::npos ? 0 : start + end.size(), out.size() - end.size() - start - end.size());
}

// Every name under the board with its kind, bytes, permissions and time
// of last change: a look that changes nothing leaves all of it.
std::map<std::string, std::string> everything(const board& b) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(b.root())) {
    struct stat st {};
    ::lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) +
                       " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " ";
    if (e.is_regular_file() && !e.is_symlink()) what += read_bytes(e.path().string());
    all[fs::relative(e.path(), b.root()).string()] = what;
  }
  return all;
}

// A good board on mapped drives: STATUS.DAT's paths on C:, which is the
// board's directory, and D: mapped but unused.
TEST(Check, AGoodBoardsReportSaysARunWouldWork) {
  board b;
  b.status.gfilepath = pascal("C:\\GFILES\\", 80);
  b.status.afilepath = pascal("C:\\AFILES\\", 80);
  b.status.trappath = pascal("C:\\LOGS\\", 80);
  b.save_status();
  fs::create_directory(b.path("D"));
  const std::string r = fs::canonical(b.root()).string();
  run_options o;
  o.env["QUENDRIX_DRIVE_C"] = shown(r);
  o.env["QUENDRIX_DRIVE_D"] = shown(r + "/D");
  ASSERT_EQ(b.run({"LOGON1.ANS", "RESET"}, o).exit_code, 0);

  const run_result got = check(b, "LOGON1.ANS", o);
  EXPECT_EQ(got.exit_code, 0) << got.err;
  EXPECT_EQ(got.err, "");
  // {at} is the board's directory, {/} the host's separator, {owner} the
  // owner's part of a line where files have owners.
  std::string want = R"(quendrix --check LOGON1.ANS: what a run here would find; nothing was changed
{runs as}
Drive letters
  C:          used by the data, ANSI and log directories
              QUENDRIX_DRIVE_C={at}
              the folder {at}
  D:          not used by STATUS.DAT's paths
              QUENDRIX_DRIVE_D={at}{/}D
              the folder {at}{/}D

The board's directory: C:\
  host path   {at}
  found       a directory{owner}
  use         the runner (--watch) writes its answers in it, and may
STATUS.DAT: STATUS.DAT
  host path   {at}{/}STATUS.DAT
  found       a file of 5666 bytes{owner}
  use         every run reads it; none writes it
The data directory: C:\GFILES\
  host path   {at}{/}GFILES
  found       a directory{owner}
  use         a run reads QUENDRIX.DAT and LASTON.DAT in it
QUENDRIX.DAT, the tally: C:\GFILES\QUENDRIX.DAT
  host path   {at}{/}GFILES{/}QUENDRIX.DAT
  found       a file of 100 bytes{owner}
  use         every run writes it in place, and may
LASTON.DAT: C:\GFILES\LASTON.DAT
  host path   {at}{/}GFILES{/}LASTON.DAT
  found       a file of 740 bytes{owner}
  use         a run after a logon reads it; none writes it
The log directory: C:\LOGS\
  host path   {at}{/}LOGS
  found       a directory{owner}
  use         a run reads SYSOP.LOG in it
SYSOP.LOG: C:\LOGS\SYSOP.LOG
  host path   {at}{/}LOGS{/}SYSOP.LOG
  found       a file of 0 bytes{owner}
  use         every run reads it; none writes it
The ANSI directory: C:\AFILES\
  host path   {at}{/}AFILES
  found       a directory{owner}
  use         a run makes each new screen and journal in it, and may
The screen: C:\AFILES\LOGON1.ANS
  host path   {at}{/}AFILES{/}LOGON1.ANS
  found       a file of 1383 bytes{owner}
  use         a run that adds a caller replaces it, and may
Its journal: C:\AFILES\LOGON1.QJN
  host path   {at}{/}AFILES{/}LOGON1.QJN
  found       no
  use         a run stopped in its change leaves one; the next run finishes it

What a run would meet
  the screen  a Quendrix callers screen: it ends as one does
  the day     the same day: 12/23/26 in the tally and in STATUS.DAT
  a journal   none: no stopped run left a change to finish
  the lock    free: no other run holds the tally

Verdict: a run would work.
)";
  // Where files have no owners, the line that says whose a run is goes too.
  replace_all(want, "{runs as}\n", windows() ? "\n" : "A run here works as " + me() + ".\n\n");
  replace_all(want, "{at}", shown(r));
  replace_all(want, "{/}", sep());
  replace_all(want, "{owner}", owned());
  replace_all(want, "\n", eol());
  EXPECT_EQ(got.out, want);
}

// A run stopped between its journal and its renames leaves the journal.
// Nothing when runs cannot be stopped so here.
void stop_a_run_in_its_change(board& b) {
  run_options o;
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.run({"LOGON1.ANS"}, o).signal, 9);
  ASSERT_TRUE(file_exists(b.journal_path()));
}

std::optional<std::string> cannot_stop_runs() {
  if (windows()) return std::string(needs_posix_program) + "strace stops the run in its change";
  if (!can_trace()) return std::string("strace is not installed");
  return std::nullopt;
}

// Each way a run would not work, as the verdict says it.
struct failing_board {
  const char* what;
  std::function<void(board&)> make;
  std::string verdict;  // what the verdict says after "a run would not work: "
  std::map<std::string, std::string> env{};
  std::string screen = "LOGON1.ANS";
};

void PrintTo(const failing_board& c, std::ostream* os) { *os << c.what; }

void reset(board& b) { ASSERT_EQ(b.reset().exit_code, 0); }

class CheckOfABoard : public ::testing::TestWithParam<failing_board> {};

TEST_P(CheckOfABoard, SaysWhyARunWouldNotWork) {
  const failing_board& c = GetParam();
  board b;
  c.make(b);
  run_options o;
  o.env = c.env;
  const auto before = everything(b);
  const run_result r = check(b, c.screen, o);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  const std::string verdict = verdict_of(r.out);
  EXPECT_EQ(verdict.rfind("Verdict: a run would not work: " + c.verdict, 0), 0U) << r.out;
  EXPECT_EQ(everything(b), before);
  // A run there does fail.
  EXPECT_NE(b.run({c.screen}, o).exit_code, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Check, CheckOfABoard,
    ::testing::Values(
        failing_board{"no STATUS.DAT", [](board& b) { fs::remove(b.status_path()); },
                      "no STATUS.DAT here: check, and run, in the board's main directory, the one that holds it"},
        failing_board{"an unmapped drive",
                      [](board& b) {
                        b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
                        b.save_status();
                      },
                      "the data directory C:\\TG\\GFILES\\: drive C: is not mapped; set QUENDRIX_DRIVE_C"},
        failing_board{"a missing data directory",
                      [](board& b) {
                        reset(b);
                        fs::remove_all(b.gfiles());
                      },
                      "the data directory GFILES\\ is not there"},
        failing_board{"no tally yet", [](board&) {},
                      "there is no tally yet: run a reset first: quendrix LOGON1.ANS RESET"},
        failing_board{"a screen that is not Quendrix's",
                      [](board& b) {
                        reset(b);
                        write_bytes(b.screen_path("LOGON.ANS"), "\x1b[2JThe board's own logon art\r\n");
                      },
                      "AFILES\\LOGON.ANS is not a Quendrix callers screen: check the name (a reset replaces no other "
                      "file)", {}, "LOGON.ANS"},
        failing_board{"a mistyped screen name",
                      [](board& b) { reset(b); },
                      "there is no screen AFILES\\LOGIN1.ANS: check its name, or make it with a reset: quendrix "
                      "LOGIN1.ANS RESET", {}, "LOGIN1.ANS"},
        failing_board{"a damaged journal",
                      [](board& b) {
                        reset(b);
                        write_bytes(b.journal_path(), "QJNL not a journal at all");
                      },
                      "AFILES\\LOGON1.QJN is no whole journal of Quendrix's, and every run stops at it: delete it"}),
    case_name());
// clang-format on

// Another run holds the tally: the check says so at once, where a run
// would wait for it.
TEST(Check, SaysAnotherRunHoldsTheTally) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const auto before = everything(b);
  lock_holder holder(b.tally_path());
  const run_result r = check(b);
  holder.release();
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("  the lock    another run holds it now" + eol()), std::string::npos) << r.out;
  EXPECT_EQ(verdict_of(r.out),
            "Verdict: a run would not work: another run holds the tally now: check again once it has finished");
  EXPECT_EQ(everything(b), before);
  EXPECT_EQ(check(b).exit_code, 0);
}

// A change a run left when it was stopped: the check names it and leaves
// it, for the next run to finish.
TEST(Check, SaysAStoppedRunsChangeIsPendingAndLeavesIt) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  stop_a_run_in_its_change(b);
  const auto before = everything(b);
  const run_result r = check(b);
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("  a journal   a stopped run's change, which the next run finishes first\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(verdict_of(r.out),
            "Verdict: a run would not work: a stopped run left its change in AFILES\\LOGON1.QJN; the next run finishes "
            "it first: run quendrix LOGON1.ANS, then check again");
  EXPECT_EQ(everything(b), before);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(check(b).exit_code, 0);
}

// The tally's day against STATUS.DAT's, as the next run will take it.
struct day_case {
  const char* what;
  std::string tally_date;
  std::string status_date;
  std::string says;               // the report's lines about the day
  std::int16_t status_calls = 0;  // the tally's day counts none
};

void PrintTo(const day_case& c, std::ostream* os) { *os << c.what; }

class CheckOfTheDay : public ::testing::TestWithParam<day_case> {};

TEST_P(CheckOfTheDay, ComparesTheTallysDayWithStatusDats) {
  const day_case& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.set_tally({.date = c.tally_date});
  b.status.date = c.status_date;
  b.status.calls = c.status_calls;
  b.save_status();
  const run_result r = check(b);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::string says;
  for (const char ch : c.says) says += ch == '\n' ? eol() : std::string(1, ch);
  EXPECT_NE(r.out.find(eol() + says + eol() + "  a journal"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Check, CheckOfTheDay,
    ::testing::Values(day_case{"the same day", "12/23/26", "12/23/26",
                               "  the day     the same day: 12/23/26 in the tally and in STATUS.DAT"},
                      day_case{"a new day", "12/22/26", "12/23/26",
                               "  the day     a new day: the tally's is 12/22/26, STATUS.DAT's 12/23/26; the\n"
                               "              next run starts a new screen and keeps the day's as LOGON1.YST"},
                      day_case{"STATUS.DAT earlier, counting more calls", "12/23/26", "12/22/26",
                               "  the day     STATUS.DAT is dated 12/22/26, earlier than the tally's day\n"
                               "              12/23/26 (a STATUS.DAT from a backup?): no new day, the day's\n"
                               "              screen goes on",
                               2},
                      // As many calls as the tally's day: a day of one call, and Telegard's new day
                      // after it (each counts 0), or a backup.
                      day_case{"STATUS.DAT earlier, counting as many calls", "12/23/26", "12/22/26",
                               "  the day     STATUS.DAT is dated 12/22/26, earlier than the tally's day\n"
                               "              12/23/26, and counts no more calls: if SYSOP.LOG was begun anew\n"
                               "              (a clock set back), the next run starts a new day, else the day's\n"
                               "              screen goes on"}),
    case_name());

// Root ignores permission bits: the check that a run may not write runs
// as nobody, on a board opened up to nobody but for the screen. Wine run
// by root ignores the read-only attribute; the test command runs the case
// under wine as nobody as well.
TEST(CheckReadOnly, AScreenARunMayNotWriteIsSaid) {
  if (windows() && ::geteuid() == 0)
    GTEST_SKIP() << "wine run by root ignores the read-only attribute; the test command runs this case under wine "
                    "as nobody";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666), fs::perm_options::add);
  fs::permissions(b.root(), fs::perms::all, fs::perm_options::add);
  ::chmod(b.screen_path().c_str(), 0444);
  run_options o;
  o.directory = b.root();
  std::string program = quendrix_binary();
  if (::geteuid() == 0) {
    program = b.path("quendrix-copy");
    fs::copy_file(quendrix_binary(), program);
    fs::permissions(program, fs::perms(0755));
    o.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const auto before = everything(b);
  const run_result r = run_program(program, {"--check", "LOGON1.ANS"}, o);
  EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
  EXPECT_EQ(
      verdict_of(r.out).rfind("Verdict: a run would not work: a run may not write the screen AFILES\\LOGON1.ANS: ", 0),
      0U)
      << r.out;
  EXPECT_NE(r.out.find("  use         a run that adds a caller replaces it, but may not: "), std::string::npos)
      << r.out;
  EXPECT_EQ(everything(b), before);
}

// Started as root on a board another user owns, the check takes on the
// board's owner first, as a run does, says so, and changes nothing.
TEST(Check, AsRootTakesOnTheBoardsOwnerAndChangesNothing) {
  if (windows()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the check must be started as root";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  ASSERT_EQ(::lchown(b.root().c_str(), 65534, 65534), 0);
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
  const auto before = everything(b);
  const run_result r = check(b);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("\nA run here works as nobody (uid 65534, gid 65534), the owner of STATUS.DAT, as\n"
                       "every run started as root does.\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  found       a file of 1383 bytes, owner nobody (uid 65534, gid 65534)\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(everything(b), before);
}

// Nothing on the board changes, whatever the check finds there: no file
// made (not even the tally a reset would make), none written, none's
// permissions or times changed.
struct untouched_case {
  const char* what;
  std::function<void(board&)> make;
  bool needs_stopped_run = false;
};

void PrintTo(const untouched_case& c, std::ostream* os) { *os << c.what; }

class CheckChangesNothing : public ::testing::TestWithParam<untouched_case> {};

TEST_P(CheckChangesNothing, OnTheBoard) {
  const untouched_case& c = GetParam();
  if (c.needs_stopped_run) {
    if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  }
  board b;
  c.make(b);
  const auto before = everything(b);
  const run_result r = check(b);
  EXPECT_NE(r.exit_code, 2) << r.err;
  EXPECT_EQ(everything(b), before);
}

INSTANTIATE_TEST_SUITE_P(Check, CheckChangesNothing,
                         ::testing::Values(untouched_case{"before the first reset", [](board&) {}},
                                           untouched_case{"after a call",
                                                          [](board& b) {
                                                            reset(b);
                                                            b.logon("Dark Rider", 17);
                                                          }},
                                           untouched_case{"on a new day",
                                                          [](board& b) {
                                                            reset(b);
                                                            b.logon("Early Bird", 21, {.date = "12/24/26"});
                                                          }},
                                           untouched_case{"with a pending change",
                                                          [](board& b) {
                                                            reset(b);
                                                            stop_a_run_in_its_change(b);
                                                          },
                                                          true}),
                         case_name());

// The check takes one screen's name; anything else is a mistake on the
// command line, which changes nothing either.
TEST(CheckArguments, OtherThanOneScreenNameAreRefused) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const auto before = everything(b);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check"}, std::vector<std::string>{"--check", "LOGON1.ANS", "RESET"}}) {
    const run_result r = b.run(args);
    EXPECT_EQ(r.exit_code, 2) << args.size();
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--check takes the screen's name, as a run does: quendrix --check CALLERS.ANS"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(everything(b), before);
}

// A Windows sysop types switches the DOS way, in any case.
TEST(CheckArguments, OnWindowsSlashCheckToo) {
  if (!windows()) GTEST_SKIP() << "/CHECK is the Windows program's";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const run_result dashes = check(b);
  ASSERT_EQ(dashes.exit_code, 0) << dashes.out;
  for (const std::string slash : {"/CHECK", "/check"}) {
    const run_result r = b.run({slash, "LOGON1.ANS"});
    EXPECT_EQ(r.exit_code, 0) << slash;
    EXPECT_EQ(r.out, dashes.out) << slash;
  }
}

}  // namespace
}  // namespace quendrix::testing
