// Telegard rewrites STATUS.DAT by cutting it and writing it again, and
// LASTON.DAT at every logon. A run that finds either shorter than its record
// reads it again for a second or two: a file Telegard finishes meanwhile is
// used; one that stays short stops the run with the file's own message
// (Files/BadInput's short cases). Here a writer waits until the run has read
// the short file and closed it (inotify tells it), then writes the rest, as
// Telegard finishing its write while the run pauses.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

struct half_written_case {
  const char* what;
  std::function<std::string(const board&)> path;
  std::size_t written;  // of the file's bytes when the run starts
  int short_reads;      // the run's reads of the short file before it is finished
};

class HalfWritten : public ::testing::TestWithParam<half_written_case> {};

// The file's events, one read() at a time, until `want` has come or 30
// seconds have passed without it.
bool wait_for(int watch, std::uint32_t want) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 30000) != 1) return false;
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((e->mask & want) != 0) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
}

TEST_P(HalfWritten, AFileFinishedWhileTheRunWaitsIsUsed) {
  const half_written_case& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  b.status.pubpost = 2;
  b.logoff();
  const std::string path = c.path(b);
  const std::string whole = read_bytes(path);
  ASSERT_LT(c.written, whole.size());
  write_bytes(path, whole.substr(0, c.written));

  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, path.c_str(), IN_CLOSE_NOWRITE), 0);
  bool read_short = false;
  bool finished = false;
  std::thread telegard([&] {
    // The run has read the short file and closed it (it opens a file only
    // to read it), as often as the case says; the rest follows.
    read_short = true;
    for (int i = 0; i < c.short_reads; ++i) read_short = read_short && wait_for(watch, IN_CLOSE_NOWRITE);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const std::string rest = whole.substr(c.written);
    finished = fd >= 0 && ::pwrite(fd, rest.data(), rest.size(), static_cast<off_t>(c.written)) ==
                              static_cast<ssize_t>(rest.size());
    if (fd >= 0) ::close(fd);
  });
  const run_result r = b.normal();
  telegard.join();
  // The run read the file again once it was whole.
  const bool read_again = wait_for(watch, IN_CLOSE_NOWRITE);
  ::close(watch);

  ASSERT_TRUE(read_short) << "the run never read the short file";
  ASSERT_TRUE(finished);
  EXPECT_TRUE(read_again);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 2, 0, 0, 0, 0}}, {0, 0, 2, 0, 0, 0, 0}));
  EXPECT_TRUE(tally_is(b.tally(), {.calls = 1, .posts = 2, .loc = b.log_end()}, b.sysop_log()));
}

// A run reads STATUS.DAT for the board's paths, then again for the
// statistics it stores: finished only after its second read, the file is one
// the run waits for twice.
INSTANTIATE_TEST_SUITE_P(Files, HalfWritten,
                         ::testing::Values(half_written_case{"STATUS.DAT cut to 5000 bytes",
                                                             [](const board& b) { return b.status_path(); }, 5000, 2},
                                           half_written_case{"STATUS.DAT cut to nothing",
                                                             [](const board& b) { return b.status_path(); }, 0, 1},
                                           half_written_case{"LASTON.DAT cut inside its first record",
                                                             [](const board& b) { return b.laston_path(); }, 30, 1}),
                         case_name{});

// The runner reads STATUS.DAT as a run does: found short at its start, it is
// read again, and the runner starts once Telegard has finished it.
TEST(RunnerStart, ReadsAHalfWrittenSTATUSDATAgain) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "inotify follows the runner's reads";
  board b;
  const std::string whole = read_bytes(b.status_path());
  write_bytes(b.status_path(), "");
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, b.status_path().c_str(), IN_CLOSE_NOWRITE), 0);
  bool read_short = false;
  std::thread telegard([&] {
    read_short = wait_for(watch, IN_CLOSE_NOWRITE);
    write_bytes(b.status_path(), whole);
  });
  runner_process runner(b.root());
  telegard.join();
  const bool read_again = wait_for(watch, IN_CLOSE_NOWRITE);
  ::close(watch);
  ASSERT_TRUE(read_short) << "the runner never read the short file";
  EXPECT_TRUE(read_again);
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  EXPECT_EQ(runner.log_lines(), std::vector<std::string>{"watching " + std::filesystem::canonical(b.root()).string() +
                                                         " for requests (*.QRQ)"});
}

}  // namespace
}  // namespace quendrix::testing
