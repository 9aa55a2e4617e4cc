// Several nodes of one board ending calls at the same moment: the runs take
// turns on QUENDRIX.DAT, so no row is lost and the screen stays whole.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "ansi/next_row.h"
#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/lock_holder.h"

namespace quendrix::testing {
namespace {

TEST(Nodes, SixteenRunsAtOnceFollowOneAnother) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  for (int k = 1; k <= 16; ++k) b.logon("Node " + std::to_string(k), static_cast<std::int16_t>(k));

  std::vector<run_result> results(16);
  std::vector<std::thread> nodes;
  for (auto& r : results) nodes.emplace_back([&b, &r] { r = b.normal(); });
  for (auto& t : nodes) t.join();

  int rows = 0;
  for (const run_result& r : results) {
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    if (r.out == expected::sweep()) {
      ++rows;
    } else {
      EXPECT_EQ(r.out, expected::failed_logon());  // a run after the first finds no new logon
    }
  }
  EXPECT_GE(rows, 1);
  const std::string screen = b.screen();
  EXPECT_EQ(screen.size(), expected::screen_size(rows));
  EXPECT_EQ(ansi::next_row_offset(screen), screen.size() - expected::end_size);
  // The first run to get the lock saw every logon; LASTON.DAT's first
  // record is the sixteenth caller.
  EXPECT_EQ(expected::row_of(screen, 1), expected::row({16, "Node 16", 16, ' ', 0, 0, 0, 0, 0}));
  EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
}

// Calls and runs interleaved as on a busy multi-node board: every logon ends
// up in exactly one row.
TEST(Nodes, RunsOverlappingWithNewCallsLoseNoCaller) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  std::vector<std::thread> nodes;
  std::vector<run_result> results(8);
  for (int k = 0; k < 8; ++k) {
    b.logon("Caller " + std::to_string(k + 1), static_cast<std::int16_t>(k + 1));
    nodes.emplace_back([&b, &results, k] { results[static_cast<std::size_t>(k)] = b.normal(); });
    if (k % 2 == 1) nodes.back().join(), nodes.pop_back();
  }
  for (auto& t : nodes) t.join();
  ASSERT_EQ(b.normal().exit_code, 0);  // catches up whatever is left
  const std::string screen = b.screen();
  ASSERT_TRUE(ansi::next_row_offset(screen));
  EXPECT_EQ(*ansi::next_row_offset(screen), screen.size() - expected::end_size);
  EXPECT_EQ((screen.size() - expected::screen_size(0)) % 128, 0U);
  EXPECT_EQ(tally_from(b.tally()).loc, b.log_end());
}

TEST(Nodes, ARunThatCannotGetTheLockChangesNothing) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Waiting", 3);
  const std::string tally = b.tally();
  const std::string screen = b.screen();

  lock_holder holder(b.tally_path());
  const auto started = std::chrono::steady_clock::now();
  const run_result r = b.normal();
  const auto waited = std::chrono::steady_clock::now() - started;
  holder.release();

  EXPECT_EQ(r.out, "\aCould not lock QUENDRIX.DAT");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("another Quendrix run holds it"), std::string::npos) << r.err;
  EXPECT_GE(waited, std::chrono::seconds(4));
  EXPECT_EQ(b.tally(), tally);
  EXPECT_EQ(b.screen(), screen);
  ASSERT_EQ(b.normal().exit_code, 0);  // the next run goes on once the lock is free
  EXPECT_EQ(b.screen().size(), expected::screen_size(1));
}

// A local user who may read QUENDRIX.DAT and nothing more (it is made
// readable by all, as every new file is under the usual umask) takes a
// read lock on it, which needs no more than reading: in a child process,
// as that user, until the test ends. Nothing when the user cannot.
class reader_lock {
 public:
  explicit reader_lock(const std::string& tally) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      char held = 'n';
      if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
        const int fd = ::open(tally.c_str(), O_RDONLY);
        struct flock whole {};
        whole.l_type = F_RDLCK;
        whole.l_whence = SEEK_SET;
        if (fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0) held = 'y';
      }
      char c;
      if (::write(ready[1], &held, 1) != 1 || ::read(go_[0], &c, 1) != 1) ::_exit(1);
      ::_exit(0);
    }
    if (::read(ready[0], &held_, 1) != 1) throw std::runtime_error("the reader did not start");
    ::close(ready[0]);
    ::close(ready[1]);
  }
  reader_lock(const reader_lock&) = delete;
  reader_lock& operator=(const reader_lock&) = delete;
  ~reader_lock() {
    if (::write(go_[1], "x", 1) != 1) ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(go_[0]);
    ::close(go_[1]);
  }
  [[nodiscard]] bool held() const { return held_ == 'y'; }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  char held_ = 'n';
};

// The lock that makes the nodes' runs take turns is not one that any user
// who can read the tally can hold for ever: such a user cannot stop every
// call from being recorded.
TEST(Nodes, AUserWhoMayOnlyReadTheTallyCannotStopTheRuns) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "the reader takes a POSIX lock as another user";
  if (::geteuid() != 0) GTEST_SKIP() << "the reader must be another user: the test becomes nobody";
  const mode_t umask_before = ::umask(022);
  board b;
  // A board others may look into, as a DOS emulator's drive usually is.
  ::chmod(b.root().c_str(), 0755);
  ::chmod(b.gfiles().c_str(), 0755);
  const run_result reset = b.reset();
  ::umask(umask_before);
  ASSERT_EQ(reset.exit_code, 0);
  b.logon("Dark Rider", 17);

  const reader_lock reader(b.tally_path());
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << (reader.held() ? "a reader held its lock: " : "") << r.err;
  EXPECT_EQ(b.screen(),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
}

// A run that had to wait for another node's run stores the statistics as
// they stand once it holds the tally, never the older ones it saw first:
// else the next caller would be credited with what this one did.
TEST(Nodes, ARunThatWaitedForTheLockUsesTheStatisticsOfThen) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  lock_holder holder(b.tally_path());
  run_result waited;
  std::thread waiting([&] { waited = b.normal(); });
  // The waiting run has read STATUS.DAT by now; the board moves on.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  b.status.uploads = 3;
  b.status.uk = 700;
  b.logon("Uploader", 8);
  holder.release();
  waiting.join();

  ASSERT_EQ(waited.exit_code, 0) << waited.err;
  EXPECT_EQ(expected::row_of(b.screen(), 1), expected::row({8, "Uploader", 1, ' ', 0, 3, 700, 0, 0}));
  EXPECT_EQ(tally_from(b.tally()).uploads, 3);
}

}  // namespace
}  // namespace quendrix::testing
