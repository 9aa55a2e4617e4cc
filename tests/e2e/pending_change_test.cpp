// A change a stopped run left in its journal: the next run finishes it
// before anything else, and says so plainly when it cannot.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/syscall_steps.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

class PendingChange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(b.reset().exit_code, 0);
    b.logon("Dark Rider", 17);
  }

  // Why a run cannot be stopped between its renames here, if it cannot.
  static std::optional<std::string> cannot_stop_runs() {
    if (testing_windows_program()) return std::string(needs_posix_program) + "strace stops the run between its renames";
    if (!can_trace()) return "strace is not installed";
    return std::nullopt;
  }

  // A run killed as it renames the new screen, its journal just decided:
  // the first rename is the journal's, the second the screen's.
  void stop_between_journal_and_screen() {
    run_options o;
    o.prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=rename", "-e", "inject=rename:signal=KILL:when=2"};
    o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
    const run_result stopped = b.run({"LOGON1.ANS"}, o);
    ASSERT_EQ(stopped.signal, 9);
    ASSERT_TRUE(file_exists(b.journal_path()));
  }

  board b;
};

TEST_F(PendingChange, IsFinishedByTheNextRunBeforeItsOwnWork) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  const std::string fresh = b.screen();
  stop_between_journal_and_screen();
  EXPECT_EQ(b.screen(), fresh);  // the rename never happened
  b.logon("Amiga Annie", 42);
  const run_result next = b.normal();
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_FALSE(file_exists(b.journal_path()));
  // The stopped run's caller, then the next one: each once.
  EXPECT_EQ(b.screen(), expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) +
                            expected::lead_in() + expected::row({42, "Amiga Annie", 2, ' ', 0, 0, 0, 0, 0}) +
                            expected::tail({}));
}

TEST_F(PendingChange, ThatCannotBeFinishedStopsEveryRunAndSaysWhy) {
  if (const auto why = cannot_stop_runs()) GTEST_SKIP() << *why;
  stop_between_journal_and_screen();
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
  EXPECT_EQ(r.out, "\aCould not write QUENDRIX.DAT");
  EXPECT_NE(r.err.find("cannot finish the change a stopped run left in AFILES\\QUENDRIX.JNL: AFILES/LOGON1.ANS"),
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
  EXPECT_EQ(r.out, "\aCould not write QUENDRIX.DAT");
  EXPECT_NE(r.err.find("cannot finish the change a stopped run left in AFILES\\QUENDRIX.JNL (host path "
                       "AFILES/QUENDRIX.JNL): not a whole journal"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(b.screen(), screen);
  EXPECT_EQ(b.tally(), tally);
  // Deleted, as the message says, the board goes on.
  fs::remove(b.journal_path());
  EXPECT_EQ(b.normal().exit_code, 0);
}

}  // namespace
}  // namespace quendrix::testing
