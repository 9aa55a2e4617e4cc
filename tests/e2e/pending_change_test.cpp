// A change a stopped run left in its screen's journal: the next run on that
// screen finishes it before anything else, says so plainly when it cannot,
// drops it when its new screen was deleted, and takes from a journal only
// what its run may change: files beside the screen, by bare names, for this
// board's tally.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_plain.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/syscall_steps.h"
#include "support/temp_dir.h"
#include "tally/quendrixdat.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

// Why a run cannot be stopped between its renames here, if it cannot.
std::optional<std::string> cannot_stop_runs() {
  if (testing_windows_program()) return std::string(needs_posix_program) + "strace stops the run between its renames";
  if (!can_trace()) return "strace is not installed";
  return std::nullopt;
}

// A run killed as it renames its new screen, its journal just decided: the
// first rename is the journal's, the second the screen's.
void stop_between_journal_and_screen(const board& b, const std::vector<std::string>& args,
                                     const std::string& screen = "LOGON1.ANS") {
  run_options o;
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  const run_result stopped = b.run(args, o);
  ASSERT_EQ(stopped.signal, 9);
  ASSERT_TRUE(file_exists(b.journal_path(screen)));
}

std::vector<std::string> new_files_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() == 12 && name.rfind("QDX", 0) == 0 && name.substr(8) == ".TMP") names.push_back(name);
  }
  return names;
}

class PendingChange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(b.reset().exit_code, 0);
    b.logon("Dark Rider", 17);
  }
  board b;
};

TEST_F(PendingChange, IsFinishedByTheNextRunBeforeItsOwnWork) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  const std::string fresh = b.screen();
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  EXPECT_EQ(b.screen(), fresh);  // the rename never happened
  b.logon("Amiga Annie", 42);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_FALSE(file_exists(b.journal_path()));
  // The stopped run's caller, then the next one: each once.
  EXPECT_EQ(b.screen(), expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) +
                            expected::lead_in() + expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) +
                            expected::tail({}));
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
}

// Deleted by hand, as a leftover may be, the new screen takes the change
// with it: the journal goes, both files stay as they were, and the same
// run records the call again from the log.
TEST_F(PendingChange, WhoseNewScreenWasDeletedIsDroppedAndTheCallRecordedAgain) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  const std::string tally = b.tally();
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  // The new screen and its new plain copy; the screen's goes.
  const auto left = new_files_in(b.afiles());
  ASSERT_EQ(left.size(), 2U);
  for (const std::string& name : left)
    if (read_bytes(b.afiles() + "/" + name).starts_with(expected::head())) fs::remove(b.afiles() + "/" + name);
  ASSERT_EQ(new_files_in(b.afiles()).size(), 1U);
  const std::string plain_copy = read_bytes(b.afiles() + "/LOGON1.MSG");
  EXPECT_EQ(b.tally(), tally);

  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_NE(next.err.find("dropped the change a stopped run left in AFILES/LOGON1.QJN"), std::string::npos) << next.err;
  EXPECT_NE(next.err.find(expected::added_caller(17, "Dark Rider", "call 1")), std::string::npos) << next.err;
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(b.screen(),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
  EXPECT_EQ(read_bytes(b.afiles() + "/LOGON1.MSG"), expected::plain::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_NE(read_bytes(b.afiles() + "/LOGON1.MSG"), plain_copy);
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
}

// The plain copy's name taken by a directory after the run stopped: the
// change cannot rename its new plain copy there, and is finished without
// it rather than stop every later run; the screen has the call, the plain
// copy is left to the sysop's directory as a run leaves it.
TEST_F(PendingChange, WhosePlainCopysNameBecameADirectoryIsFinishedWithoutIt) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  fs::remove(b.afiles() + "/LOGON1.MSG");
  fs::create_directory(b.afiles() + "/LOGON1.MSG");
  b.logon("Amiga Annie", 42);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(next.err,
            expected::said_line("finished the change a stopped run left in AFILES/LOGON1.QJN without the screen's "
                                "plain copy: AFILES/LOGON1.MSG is no longer a file") +
                expected::said_line("AFILES\\LOGON1.MSG (host path AFILES/LOGON1.MSG): not a plain file, so it is "
                                    "left as it is: callers without ANSI are shown it, not the screen's plain copy "
                                    "(rename it, and the next run writes the plain copy there)") +
                expected::said_line(expected::added_caller(42, "Amiga Annie", "call 2")));
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(b.screen(), expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) +
                            expected::lead_in() + expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) +
                            expected::tail({}));
  EXPECT_TRUE(fs::is_directory(b.afiles() + "/LOGON1.MSG"));
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
}

// The same for yesterday's screen, on a new day: the change is finished
// without it, as a new day whose name for it is taken starts without it.
TEST_F(PendingChange, WhoseYesterdaysNameBecameADirectoryIsFinishedWithoutIt) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Amiga Annie", 42, {.date = "12/24/26"});
  // The first rename after the journal's is yesterday's screen's. The new
  // day's first call counts 0, as Telegard counts it.
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  fs::create_directory(b.afiles() + "/LOGON1.YST");
  b.logon("Night Owl", 31);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(next.err,
            expected::said_line("finished the change a stopped run left in AFILES/LOGON1.QJN without the screen of "
                                "the day before: AFILES/LOGON1.YST is no longer a file") +
                expected::said_line(expected::added_caller(31, "Night Owl", "call 1")));
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(b.screen(),
            expected::day({{42, "Amiga Annie", 0, ' ', 0, 0, 0, 0, 0}, {31, "Night Owl", 1, ' ', 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(fs::is_directory(b.afiles() + "/LOGON1.YST"));
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
}

TEST_F(PendingChange, ThatCannotBeFinishedStopsEveryRunAndSaysWhy) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  const std::string screen = b.screen();
  const std::string tally = b.tally();
  // The screen's directory may no longer be written: nobody may rename in it.
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666), fs::perm_options::add);
  fs::permissions(b.root(), fs::perms::all, fs::perm_options::add);
  ::chmod(b.afiles().c_str(), 0555);
  const std::string program = b.path("quendrix-copy");
  fs::copy_file(quendrix_binary(), program);
  fs::permissions(program, fs::perms(0755));
  run_options o;
  o.directory = b.root();
  if (::geteuid() == 0) o.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const run_result r = run_program(program, {"LOGON1.ANS"}, o);
  ::chmod(b.afiles().c_str(), 0755);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::could_not_write_screen());
  EXPECT_NE(r.err.find("cannot finish the change a stopped run left in AFILES\\LOGON1.QJN: AFILES/LOGON1.ANS"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  EXPECT_EQ(b.screen(), screen);
  EXPECT_EQ(b.tally(), tally);
  EXPECT_TRUE(file_exists(b.journal_path()));
}

TEST_F(PendingChange, ADamagedJournalIsNeverGuessedAt) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its message names the POSIX host path";
  write_bytes(b.journal_path(), "QJNL not a journal at all");
  const std::string screen = b.screen();
  const std::string tally = b.tally();
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::could_not_open_screen());
  EXPECT_NE(r.err.find("cannot finish the change a stopped run left in AFILES\\LOGON1.QJN (host path "
                       "AFILES/LOGON1.QJN): not a whole journal"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(b.screen(), screen);
  EXPECT_EQ(b.tally(), tally);
  // Deleted, as the message says, the board goes on.
  fs::remove(b.journal_path());
  EXPECT_EQ(b.normal().exit_code, 0);
}

// A board whose path is long, as a host allows: the tally's path here is
// over 4,000 bytes, and a change's journal longer than 4 KiB. The run that
// decides a change and the run that finishes it know one limit, so the
// next run finishes it and records its own caller.
TEST(PendingChangeOnALongPath, IsFinishedByTheNextRun) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  temp_dir top;
  std::string deep = top.path();
  while (deep.size() < 3970) {
    deep += "/" + std::string(std::min<std::size_t>(200, 3970 - deep.size()), 'd');
    fs::create_directory(deep);
  }
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kept = tmpdir != nullptr ? tmpdir : "";
  ::setenv("TMPDIR", deep.c_str(), 1);
  board b;
  if (tmpdir != nullptr) {
    ::setenv("TMPDIR", kept.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
  ASSERT_GT(b.tally_path().size(), 4000U);
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  ASSERT_GT(fs::file_size(b.journal_path()), 4096U);
  b.logon("Amiga Annie", 42);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(b.screen(), expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) +
                            expected::lead_in() + expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) +
                            expected::tail({}));
}

// A first reset stopped once its change was decided: the tally is still
// the empty file it made, and the journal holds the rest. The call after it
// is a normal run (the batch file's, or the runner's): it finishes the
// reset, as every run finishes the change it finds, and records its caller.
TEST(PendingFirstReset, IsFinishedByTheNormalRunThatComesNext) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  board b;
  stop_between_journal_and_screen(b, {"LOGON1.ANS", "RESET"});
  b.logon("Dark Rider", 17);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_FALSE(file_exists(b.journal_path()));
  ASSERT_TRUE(file_exists(b.screen_path())) << next.err;
  EXPECT_EQ(b.screen(),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
}

// A board copied elsewhere whole (to a new disk, from a backup) with a
// change still pending is the same board: the copy's next run finishes the
// change, rather than take it for another board's.
TEST_F(PendingChange, IsFinishedWhereTheWholeBoardWasCopied) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  stop_between_journal_and_screen(b, {"LOGON1.ANS"});
  temp_dir moved;
  const std::string copy = moved / "TG";
  fs::copy(b.root(), copy, fs::copy_options::recursive);
  run_options o;
  o.directory = copy;
  const run_result r = run_program(quendrix_binary(), {"LOGON1.ANS"}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(file_exists(copy + "/AFILES/LOGON1.QJN"));
  EXPECT_EQ(read_bytes(copy + "/AFILES/LOGON1.ANS"),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
}

// A journal written by hand in the layout Quendrix reads: the head, the
// tally's identity and its records before and after, and the files it
// renames, sealed with zlib's CRC-32.
struct planted_file {
  std::string from;
  std::string to;
  std::string bytes;                   // its size and CRC-32 go into the journal
  std::optional<std::string> on_disk;  // what `from` holds, when not `bytes`
};

std::string le(std::uint64_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string text(const std::string& t) { return le(t.size(), 2) + t; }
std::uint32_t zlib_crc(const std::string& s) {
  return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

std::string journal_by_hand(const std::string& identity, const std::string& before, const std::string& after,
                            const std::vector<planted_file>& files, char version = '\x03') {
  std::string s = "QJNL";
  s += version;
  s += '\x00';
  s += static_cast<char>(files.size());
  s += '\x00';
  s += text(identity) + text(before) + text(after);
  for (const planted_file& f : files) s += le(f.bytes.size(), 8) + le(zlib_crc(f.bytes), 4) + text(f.from) + text(f.to);
  return s + le(zlib_crc(s), 4);
}

std::string identity_of(const board& b) { return fs::canonical(b.gfiles()).string() + "/QUENDRIX.DAT"; }

// The journal of the version before, left by a run of it stopped in its
// change of Dark Rider's call, whose tally record is the 29 bytes `before`
// (the tally's start): the next run finishes it as that version would have,
// the tally with the screen, and the call it recorded is not recorded again.
void finishes_the_version_befores_change(board& b, const std::string& before) {
  constexpr std::size_t old_record = 29;
  const std::string after = tally_dat({.calls = 1, .loc = b.log_end()}).substr(0, old_record);
  const std::string screen =
      expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({});
  write_bytes(b.afiles() + "/QDX0UPGR.TMP", screen);
  write_bytes(b.journal_path(), journal_by_hand(identity_of(b), before, after,
                                                {{"QDX0UPGR.TMP", "LOGON1.ANS", screen, std::nullopt}}, '\x02'));

  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, expected::said_line("no logon since the last run"));
  EXPECT_FALSE(file_exists(b.journal_path()));
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
  EXPECT_EQ(b.screen(), screen);
  EXPECT_EQ(b.tally().substr(0, old_record), after);
  b.logon("Amiga Annie", 42);
  ASSERT_EQ(b.normal().exit_code, 0);
  EXPECT_EQ(b.screen(), expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) +
                            expected::lead_in() + expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) +
                            expected::tail({}));
}

// A board upgraded while a change was pending holds the journal of the
// version before: at most two files, and the tally's record as that version
// kept it, 29 bytes, written over the start of the tally.
TEST_F(PendingChange, OfTheVersionBeforeIsFinishedAfterAnUpgrade) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its files are planted by POSIX paths";
  // The tally as the version before left it after the reset.
  const std::string before = b.tally().substr(0, 29);
  write_bytes(b.tally_path(), before);
  finishes_the_version_befores_change(b, before);
}

// A board whose nodes are upgraded one by one: this version's runs have
// made the tally 100 bytes long, and a run of the version before, stopped
// in the middle of its change, left its journal. That version read and
// wrote the tally's first 29 bytes alone, so its record before the change
// is those 29 bytes, and they are still the tally's.
TEST_F(PendingChange, OfTheVersionBeforeIsFinishedOverALongerTally) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its files are planted by POSIX paths";
  const std::string tally_now = b.tally();
  ASSERT_EQ(tally_now.size(), 100u);
  finishes_the_version_befores_change(b, tally_now.substr(0, 29));
}

// A journal someone else wrote: sealed and whole, but naming what no run of
// this board may change. Each is refused with the screen's message and the
// reason, and changes nothing anywhere.
struct planted_journal {
  const char* what;
  std::function<std::vector<planted_file>(const std::string& outside)> files;
  bool another_tally = false;
  const char* reason;
};

void PrintTo(const planted_journal& c, std::ostream* os) { *os << c.what; }

class PlantedJournal : public ::testing::TestWithParam<planted_journal> {};

TEST_P(PlantedJournal, IsRefusedAndChangesNothing) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its files are planted by POSIX paths";
  const planted_journal& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  temp_dir elsewhere;
  write_bytes(elsewhere / "target", "a file outside the board");
  write_bytes(b.afiles() + "/LOGON.ANS", "the board's own logon art");
  const auto files = c.files(elsewhere / "target");
  for (const planted_file& f : files)
    if (f.from.find('/') == std::string::npos) write_bytes(b.afiles() + "/" + f.from, f.on_disk.value_or(f.bytes));
  const std::string identity = c.another_tally ? "/srv/other-board/GFILES/QUENDRIX.DAT" : identity_of(b);
  // Another board's journal began from its own tally, not this one's.
  const std::string began_from = c.another_tally ? tally_dat({.calls = 3, .loc = 4242}) : b.tally();
  write_bytes(b.journal_path(),
              journal_by_hand(identity, began_from, std::string(tally::quendrixdat_size, '\x7f'), files));

  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    if (e.is_regular_file()) before[e.path().string()] = read_bytes(e.path().string());
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::could_not_open_screen());
  EXPECT_NE(r.err.find("cannot finish the change a stopped run left in AFILES\\LOGON1.QJN (host path "
                       "AFILES/LOGON1.QJN): " +
                       std::string(c.reason)),
            std::string::npos)
      << r.err;
  std::map<std::string, std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    if (e.is_regular_file()) after[e.path().string()] = read_bytes(e.path().string());
  EXPECT_EQ(after, before);
  EXPECT_EQ(read_bytes(elsewhere / "target"), "a file outside the board");
}

INSTANTIATE_TEST_SUITE_P(
    Journals, PlantedJournal,
    ::testing::Values(
        planted_journal{"a target outside the board",
                        [](const std::string& outside) {
                          return std::vector<planted_file>{{"QDX0EVIL.TMP", outside, "evil", std::nullopt}};
                        },
                        false, "it renames a file to /"},
        planted_journal{"a new file elsewhere",
                        [](const std::string&) {
                          return std::vector<planted_file>{{"../evil", "LOGON1.ANS", "evil", std::nullopt}};
                        },
                        false, "it names ../evil as a new file, which is no file of Quendrix's"},
        planted_journal{"a new file not of Quendrix's shape",
                        [](const std::string&) {
                          return std::vector<planted_file>{{"EVIL.ANS", "LOGON1.ANS", "evil", std::nullopt}};
                        },
                        false, "it names EVIL.ANS as a new file, which is no file of Quendrix's"},
        planted_journal{"the board's logon art",
                        [](const std::string&) {
                          return std::vector<planted_file>{{"QDX0EVIL.TMP", "LOGON.ANS", "evil", std::nullopt}};
                        },
                        false, "it renames a file to LOGON.ANS, which is none of LOGON1.ANS, LOGON1.YST or LOGON1.MSG"},
        planted_journal{"another board's tally",
                        [](const std::string&) {
                          return std::vector<planted_file>{{"QDX0EVIL.TMP", "LOGON1.ANS", "evil", std::nullopt}};
                        },
                        true, "it belongs to the tally /srv/other-board/GFILES/QUENDRIX.DAT"},
        planted_journal{"a new file that is not the one it names",
                        [](const std::string&) {
                          return std::vector<planted_file>{{"QDX0EVIL.TMP", "LOGON1.ANS", "evil", "not evil"}};
                        },
                        false, "its new file QDX0EVIL.TMP is not the one it names (its size or CRC differ)"}),
    case_name());

// The ANSI directory is open to a user (a door, another node's account)
// to whom the data directory is not: they may plant anything beside the
// screen, but the tally is not theirs to write. A journal they write, sealed
// and naming only this board's screen and tally, is no change a run of
// Quendrix's decided: the tally stays as it is.
TEST(PlantedJournal, OfAUserWhoMayNotWriteTheTallyLeavesTheTallyAlone) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be one that may write the tally: root's here";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const std::string tally = b.tally();
  const std::string screen = b.screen();
  tally_fields forged = tally_from(tally);
  forged.loc = 0;
  forged.hangups = 99;
  const std::string new_file = b.afiles() + "/QDX0EVIL.TMP";
  write_bytes(new_file, screen);
  write_bytes(b.journal_path(),
              journal_by_hand(identity_of(b), tally, tally_dat(forged), {{"QDX0EVIL.TMP", "LOGON1.ANS", screen, {}}}));
  for (const std::string& p : {b.afiles(), new_file, b.journal_path(), b.screen_path()})
    ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);

  const run_result r = b.normal();
  EXPECT_NE(b.tally(), tally_dat(forged)) << r.err;
  EXPECT_EQ(b.tally(), tally) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
}

// Two boards whose STATUS.DAT name one ANSI directory keep their screens
// under names of their own, and so their journals: a change one board left
// pending is neither taken by the other nor in its way.
class SharedAnsiDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    art = shared.path() + "/ART";
    fs::create_directory(art);
    for (board* x : {&a, &b}) {
      x->status.afilepath = pascal("C:" + dos_path_of(art) + "\\", 80);
      x->save_status();
    }
  }
  static std::string dos_path_of(const std::string& host) {
    std::string dos = host;
    for (char& ch : dos)
      if (ch == '/') ch = '\\';
    return dos;
  }
  run_result run(const board& x, const std::vector<std::string>& args, run_options o = {}) const {
    o.env["QUENDRIX_DRIVE_C"] = "/";
    return x.run(args, o);
  }
  std::string screen(const std::string& name) const { return read_bytes(art + "/" + name); }

  temp_dir shared;
  std::string art;
  board a, b;
};

TEST_F(SharedAnsiDirectory, EachBoardKeepsToItsOwnJournal) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  ASSERT_EQ(run(a, {"A.ANS", "RESET"}).exit_code, 0);
  ASSERT_EQ(run(b, {"B.ANS", "RESET"}).exit_code, 0);
  a.logon("Dark Rider", 17);
  b.logon("Amiga Annie", 42);
  run_options o;
  o.env["QUENDRIX_DRIVE_C"] = "/";
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(a.run({"A.ANS"}, o).signal, 9);
  ASSERT_TRUE(file_exists(art + "/A.QJN"));
  const std::string a_tally = a.tally();

  const run_result rb = run(b, {"B.ANS"});
  EXPECT_EQ(rb.exit_code, 0) << rb.err;
  EXPECT_EQ(screen("B.ANS"),
            expected::head() + expected::row({42, "Amiga Annie", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
  EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
  EXPECT_TRUE(file_exists(art + "/A.QJN"));
  EXPECT_EQ(a.tally(), a_tally);

  const run_result ra = run(a, {"A.ANS"});
  EXPECT_EQ(ra.exit_code, 0) << ra.err;
  EXPECT_EQ(screen("A.ANS"),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
  EXPECT_EQ(tally_from(a.tally()).loc, a.log_end());
  EXPECT_FALSE(file_exists(art + "/A.QJN"));
}

TEST_F(SharedAnsiDirectory, OneScreenNameForBothIsRefusedAsAnotherBoardsJournal) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  ASSERT_EQ(run(a, {"CALLERS.ANS", "RESET"}).exit_code, 0);
  a.logon("Dark Rider", 17);
  run_options o;
  o.env["QUENDRIX_DRIVE_C"] = "/";
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=2"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(a.run({"CALLERS.ANS"}, o).signal, 9);
  const std::string screen_before = screen("CALLERS.ANS");

  const run_result rb = run(b, {"CALLERS.ANS", "RESET"});
  EXPECT_EQ(rb.exit_code, 1);
  EXPECT_EQ(rb.out, expected::cannot_open_output());
  EXPECT_NE(rb.err.find("it belongs to the tally " + identity_of(a)), std::string::npos) << rb.err;
  EXPECT_FALSE(file_exists(b.tally_path()) && !b.tally().empty());
  EXPECT_EQ(screen("CALLERS.ANS"), screen_before);
  // Board A still finishes its own change.
  EXPECT_EQ(run(a, {"CALLERS.ANS"}).exit_code, 0);
  EXPECT_FALSE(file_exists(art + "/CALLERS.QJN"));
}

// Two screens of one board share its tally. A change pending on one is
// finished on its screen even after the other's runs have moved the tally
// on, and never puts the tally back.
TEST(TwoScreens, APendingChangeNeverPutsTheTallyBack) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  board b;
  ASSERT_EQ(b.run({"ONE.ANS", "RESET"}).exit_code, 0);
  ASSERT_EQ(b.run({"TWO.ANS", "RESET"}).exit_code, 0);
  b.logon("Dark Rider", 17);
  stop_between_journal_and_screen(b, {"ONE.ANS"}, "ONE.ANS");
  ASSERT_EQ(b.run({"TWO.ANS"}).exit_code, 0);
  const std::string moved_on = b.tally();
  b.logon("Amiga Annie", 42);
  ASSERT_EQ(b.run({"TWO.ANS"}).exit_code, 0);
  const std::string moved_on_again = b.tally();
  ASSERT_NE(moved_on_again, moved_on);

  const run_result one = b.run({"ONE.ANS"});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  EXPECT_FALSE(file_exists(b.journal_path("ONE.ANS")));
  EXPECT_EQ(b.screen("ONE.ANS"),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
  EXPECT_EQ(b.tally(), moved_on_again);
}

// What a run killed before its change was decided leaves beside the screen:
// its new files, named by no journal. The next run of the board takes them
// away, once they are old enough to be no run's at work, and says so once.
TEST_F(PendingChange, NewFilesAStoppedRunLeftAreRemovedByALaterRun) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  run_options o;
  o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=renameat", "-e", "inject=renameat:signal=KILL:when=1"};
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  ASSERT_EQ(b.run({"LOGON1.ANS"}, o).signal, 9);
  ASSERT_FALSE(file_exists(b.journal_path()));
  std::vector<std::string> left = new_files_in(b.afiles());
  ASSERT_FALSE(left.empty());
  std::sort(left.begin(), left.end());
  std::string names;
  for (const std::string& name : left) {
    names += (names.empty() ? "" : ", ") + name;
    fs::last_write_time(b.afiles() + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }

  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(next.err, expected::said_line("removed what stopped runs left beside AFILES\\LOGON1.ANS: " + names) +
                          expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(new_files_in(b.afiles()), std::vector<std::string>{});
  const run_result again = b.normal();
  EXPECT_EQ(again.err, expected::said_line(expected::no_logon));
}

// Of the files with a new file's name, only a stopped run's own is taken:
// a plain file of the tally's owner beside the screen, named by no journal
// there (another screen's, or another board's in a shared directory, may
// still name it), and untouched for long enough that no run at work, whose
// lock this run does not hold, can be writing it.
struct left_file {
  const char* what;
  // Plants it, an hour old unless the case says otherwise; its path.
  std::function<std::string(const board&)> plant;
  bool removed;
};

void PrintTo(const left_file& c, std::ostream* os) { *os << c.what; }

std::string an_hour_old(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
  return path;
}

std::string planted(const std::string& path) {
  write_bytes(path, "a new screen, part written");
  return an_hour_old(path);
}

// A whole journal of the screen OTHER.ANS that renames `name`.
void other_screens_journal(const board& b, const std::string& name) {
  write_bytes(b.afiles() + "/OTHER.QJN",
              journal_by_hand(identity_of(b), b.tally(), b.tally(), {{name, "OTHER.ANS", "new", std::nullopt}}));
}

class LeftNewFile : public ::testing::TestWithParam<left_file> {};

TEST_P(LeftNewFile, IsRemovedOnlyWhenItIsAStoppedRunsOwn) {
  const left_file& c = GetParam();
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its files are planted by POSIX paths";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  const std::string path = c.plant(b);
  if (path.empty()) GTEST_SKIP() << "giving a file another owner needs root";
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string added = expected::said_line(expected::added_caller(17, "Dark Rider", "call 1"));
  EXPECT_EQ(r.err, c.removed ? expected::said_line("removed what stopped runs left beside AFILES\\LOGON1.ANS: " +
                                                   fs::path(path).filename().string()) +
                                   added
                             : added);
  EXPECT_EQ(file_exists(path), !c.removed);
}

// Another screen's journal (of this board, or of another that shares the
// directory) keeps the new file it names; the one beside it that no journal
// names goes.
TEST(LeftNewFiles, ThoseAJournalNamesStayAndTheOthersGo) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its files are planted by POSIX paths";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  other_screens_journal(b, "QDX0000A.TMP");
  const std::string named = planted(b.afiles() + "/QDX0000A.TMP");
  const std::string unnamed = planted(b.afiles() + "/QDX0000B.TMP");
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, expected::said_line("removed what stopped runs left beside AFILES\\LOGON1.ANS: QDX0000B.TMP") +
                       expected::said_line(expected::no_logon));
  EXPECT_TRUE(file_exists(named));
  EXPECT_FALSE(file_exists(unnamed));
  EXPECT_TRUE(file_exists(b.afiles() + "/OTHER.QJN"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, LeftNewFile,
    ::testing::Values(
        left_file{"a stopped run's new file", [](const board& b) { return planted(b.afiles() + "/QDX0000A.TMP"); }, true},
        left_file{"one in small letters", [](const board& b) { return planted(b.afiles() + "/qdx0000a.tmp"); }, true},
        left_file{"one written a moment ago",
                  [](const board& b) {
                    write_bytes(b.afiles() + "/QDX0000A.TMP", "another board's run at work");
                    return b.afiles() + "/QDX0000A.TMP";
                  },
                  false},
        left_file{"one beside a journal that is not whole",
                  [](const board& b) {
                    write_bytes(b.afiles() + "/OTHER.QJN", "QJNL cut short");
                    return planted(b.afiles() + "/QDX0000A.TMP");
                  },
                  false},
        left_file{"one of another owner than the tally's",
                  [](const board& b) {
                    if (::geteuid() != 0) return std::string();
                    const std::string path = planted(b.afiles() + "/QDX0000A.TMP");
                    EXPECT_EQ(::chown(path.c_str(), 65534, 65534), 0);
                    return path;
                  },
                  false},
        left_file{"a name of another shape", [](const board& b) { return planted(b.afiles() + "/QDX0000.TMP"); }, false},
        left_file{"another extension", [](const board& b) { return planted(b.afiles() + "/QDX0000A.TXT"); }, false},
        left_file{"a directory of that name",
                  [](const board& b) {
                    fs::create_directory(b.afiles() + "/QDX0000A.TMP");
                    return an_hour_old(b.afiles() + "/QDX0000A.TMP");
                  },
                  false},
        left_file{"a link of that name",
                  [](const board& b) {
                    fs::create_symlink("LOGON1.ANS", b.afiles() + "/QDX0000A.TMP");
                    return b.afiles() + "/QDX0000A.TMP";
                  },
                  false},
        left_file{"one beside no screen", [](const board& b) { return planted(b.gfiles() + "/QDX0000A.TMP"); }, false}),
    case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::testing
