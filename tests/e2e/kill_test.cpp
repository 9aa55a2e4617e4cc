// Crash safety, measured: normal runs killed with SIGKILL at hundreds of
// moments from start to end. After every kill the screen is exactly the old
// one or exactly the new one, and the tally a whole record, old or new.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ansi/next_row.h"
#include "support/board.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

pid_t start(const board& b) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::chdir(b.root().c_str()) != 0) ::_exit(126);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    std::vector<std::string> command = command_for(quendrix_binary());
    command.emplace_back("LOGON1.ANS");
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

TEST(KillSafety, AKilledRunLeavesTheOldOrTheNewFilesWhole) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Before", 1);
  ASSERT_EQ(b.normal().exit_code, 0);
  // A long log (48 MiB of activity), so that the run lasts long enough to be
  // killed all along.
  std::string chunk;
  while (chunk.size() < 1 << 20) chunk += activity_line + "   Downloaded 1 files, 120k\r\n";
  for (int i = 0; i < 48; ++i) b.log(chunk);
  b.logon("Killed", 2);
  b.log(hung_up_line);

  const std::string old_screen = b.screen();
  const std::string old_tally = b.tally();
  const run_result finished = b.normal();
  ASSERT_EQ(finished.exit_code, 0);
  const std::string new_screen = b.screen();
  const std::string new_tally = b.tally();
  ASSERT_NE(new_screen, old_screen);
  ASSERT_NE(new_tally, old_tally);

  const auto restore = [&] {
    write_bytes(b.screen_path(), old_screen);
    write_bytes(b.tally_path(), old_tally);
  };

  // How long a whole run takes here, from start to exit.
  restore();
  const auto t0 = clock_type::now();
  const pid_t timed = start(b);
  const process_end timed_end = wait_for(timed);
  const auto duration = clock_type::now() - t0;
  ASSERT_EQ(timed_end.exit_code, 0);

  // 200 moments spread over the whole run, and 100 more in its last tenth,
  // where the files are written.
  std::vector<clock_type::duration> moments;
  for (int i = 0; i < 200; ++i) moments.push_back(duration * i / 200);
  for (int i = 0; i < 100; ++i) moments.push_back(duration * 9 / 10 + duration * i / 1000);

  int saw_old = 0;
  int saw_new = 0;
  for (std::size_t i = 0; i < moments.size(); ++i) {
    restore();
    const pid_t pid = start(b);
    std::this_thread::sleep_for(moments[i]);
    ::kill(pid, SIGKILL);
    wait_for(pid);

    const std::string screen = b.screen();
    const std::string tally = b.tally();
    ASSERT_TRUE(screen == old_screen || screen == new_screen) << "kill " << i << ": screen is neither";
    ASSERT_TRUE(tally == old_tally || tally == new_tally) << "kill " << i << ": tally is neither";
    (screen == new_screen ? saw_new : saw_old)++;

    // What a kill may leave is never more than a temporary file beside the
    // screen; the next run goes on from either state.
    if (i % 50 == 49) {
      const run_result next = b.normal();
      ASSERT_EQ(next.exit_code, 0) << next.out << next.err;
      ASSERT_TRUE(ansi::next_row_offset(b.screen()));
    }
  }
  std::cout << "[ measured ] " << moments.size() << " kills over a run of "
            << std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() << " ms: " << saw_old
            << " left the old files, " << saw_new << " the new ones, none anything else\n";
  EXPECT_GT(saw_old, 0);
}

}  // namespace
}  // namespace quendrix::testing
