// A runner killed with SIGKILL at any moment while requests wait, then
// started again: no request is lost, each is answered with what its run
// said, no outcome is ever half written, and the board's files stay whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// A day with a long log, so that each run takes long enough to be killed
// in, and a caller who hung up at its end.
void long_day(board& b) {
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  std::string chunk;
  while (chunk.size() < (1 << 20)) chunk += activity_line + "   Downloaded 1 files, 120k\r\n";
  for (int i = 0; i < 4; ++i) b.log(chunk);
  b.logon("Killed Often", 21);
  b.log(hung_up_line);
}

struct request {
  std::string name;
  std::string text;
};

const std::vector<request> requests{
    {"NODE1.QRQ", "CALLERS.ANS\r\n"},
    {"NODE2.QRQ", "CALLERS.ANS LOCAL 1 The SysOp\r\n"},
    {"NODE3.QRQ", "CALLERS.ANS RESET 1 2 3\r\n"},
};

void write_requests(const board& b) {
  const auto start = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    write_bytes(b.path(requests[i].name), requests[i].text);
    fs::last_write_time(b.path(requests[i].name), start + std::chrono::seconds(i));
  }
}

// No run writes SYSOP.LOG; it is left out of the comparisons, which stay
// quick with it long.
const std::string the_log = "LOGS";

// Puts every file of the tree back as it was; what is new goes.
void restore(const std::string& root, const std::map<std::string, std::string>& snapshot) {
  for (const auto& [name, bytes] : tree_bytes(root, the_log)) {
    const auto was = snapshot.find(name);
    if (was == snapshot.end()) {
      fs::remove_all(root + "/" + name);
    } else if (was->second != bytes && name.back() != '/') {
      write_bytes(root + "/" + name, was->second);
    }
  }
  for (const auto& [name, bytes] : snapshot)
    if (!file_exists(root + "/" + name)) write_bytes(root + "/" + name, bytes);
}

bool any_request_left(const board& b) {
  for (const request& r : requests)
    if (file_exists(b.path(r.name))) return true;
  return false;
}

TEST(RunnerKilled, AtAnyMomentLosesNoRequest) {
  board watched;
  board twin;
  long_day(watched);
  long_day(twin);

  // What each request may be answered with: its run's output, or for the
  // first the output of that run repeated (killed after the run, before its
  // outcome was written), which finds no new logon.
  const run_result first = twin.run({"CALLERS.ANS"});
  const run_result local = twin.run({"CALLERS.ANS", "LOCAL", "1", "The SysOp"});
  const auto board_after = tree_bytes(twin.root(), the_log);
  const run_result repeated = twin.run({"CALLERS.ANS"});
  ASSERT_EQ(files_that_differ(tree_bytes(twin.root(), the_log), board_after), "");  // a repeated run changes nothing
  const std::map<std::string, std::set<std::string>> answers{
      {"NODE1.QRS", {expected_outcome(first), expected_outcome(repeated)}},
      {"NODE2.QRS", {expected_outcome(local)}},
      {"NODE3.QRS", {"2\r\nBad request: more than four arguments\r\n"}},
  };
  const std::string old_screen = read_bytes(watched.path("AFILES/CALLERS.ANS"));
  const std::string new_screen = board_after.at("AFILES/CALLERS.ANS");
  const auto before = tree_bytes(watched.root(), the_log);

  // How long a runner takes for all three, from its start.
  write_requests(watched);
  const auto t0 = clock_type::now();
  clock_type::duration whole{};
  {
    runner_process runner(watched.root());
    ASSERT_TRUE(eventually([&] { return !any_request_left(watched); })) << runner.log();
    whole = clock_type::now() - t0;
  }

  const std::string old_tally = before.at("GFILES/QUENDRIX.DAT");
  const std::string new_tally = board_after.at("GFILES/QUENDRIX.DAT");
  const auto whole_files = [&](const std::string& when) {
    const std::string screen = read_bytes(watched.path("AFILES/CALLERS.ANS"));
    const std::string tally = read_bytes(watched.path("GFILES/QUENDRIX.DAT"));
    EXPECT_TRUE(screen == old_screen || screen == new_screen) << when << ": the screen is neither";
    EXPECT_TRUE(tally == old_tally || tally == new_tally)
        << when << ": the tally is neither: " << ::testing::PrintToString(tally) << " old "
        << ::testing::PrintToString(old_tally) << " new " << ::testing::PrintToString(new_tally);
    for (const auto& [name, allowed] : answers) {
      if (file_exists(watched.path(name))) {
        EXPECT_TRUE(allowed.count(read_bytes(watched.path(name)))) << when << ": " << name << " is not whole";
      }
    }
  };

  int killed_in_hand = 0;
  int as_twin = 0;
  constexpr int kills = 40;
  for (int i = 0; i < kills; ++i) {
    const std::string when = "kill " + std::to_string(i);
    restore(watched.root(), before);
    write_requests(watched);
    {
      runner_process runner(watched.root());
      std::this_thread::sleep_for(whole * i / kills);
      runner.signal(SIGKILL);
      runner.wait();
    }
    whole_files(when);
    if (any_request_left(watched)) ++killed_in_hand;

    runner_process again(watched.root());
    ASSERT_TRUE(again.wait_for_log_lines(1)) << again.log();
    ASSERT_TRUE(eventually([&] { return !any_request_left(watched); })) << when << ": " << again.log();
    again.signal(SIGTERM);
    ASSERT_EQ(again.wait().exit_code, 0) << again.log();
    whole_files(when + ", then a new start");

    auto files = tree_bytes(watched.root(), the_log);
    for (const auto& [name, allowed] : answers) {
      EXPECT_TRUE(files.count(name)) << when << ": no " << name;
      files.erase(name);
    }
    for (const auto& [name, bytes] : files)
      EXPECT_EQ(name.find(".QRT"), std::string::npos) << when << ": " << name << " left";
    // Wherever the kill fell, the board ends as the command-line runs leave
    // it: the run's journal carries a change the kill cut short. A kill
    // while the screen is written may leave its temporary file beside it.
    std::erase_if(files,
                  [&](const auto& f) { return f.first.rfind("AFILES/", 0) == 0 && !board_after.count(f.first); });
    EXPECT_EQ(files_that_differ(files, board_after), "") << when;
    if (files_that_differ(files, board_after).empty()) ++as_twin;
  }
  std::cout << "[ measured ] " << kills << " kills over "
            << std::chrono::duration_cast<std::chrono::milliseconds>(whole).count() << " ms of answering; "
            << killed_in_hand << " left requests for the next start; " << as_twin
            << " ended exactly as the command-line runs\n";
  EXPECT_GT(killed_in_hand, 0);
}

}  // namespace
}  // namespace quendrix::testing
