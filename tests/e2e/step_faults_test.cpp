// Crash safety at every step: each run below is traced once, then run again
// and again, stopped or failed at each of its system calls in turn (strace's
// fault injection). After every stop the tally and the screen are both as
// they were or both as the uninterrupted run left them, or the journal holds
// the decided change and the next run finishes it; never a mix. The screen's
// plain copy and yesterday's screen change with them. Repeating the
// command then always ends exactly as one uninterrupted run would have.
//
// The table printed for each run lists every step and what it left:
//   old      every file as before the run
//   new      every file as after the run
//   pending  the journal was on disk; the next run finished it
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/files.h"
#include "support/syscall_steps.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

struct board_state {
  std::optional<std::string> screen;     // nothing when there is no screen
  std::optional<std::string> plain;      // the screen's plain copy
  std::optional<std::string> yesterday;  // the screen of the day before, kept by a new day
  std::optional<std::string> tally;      // nothing when there is no tally (or an empty one)
  bool journal = false;
  friend bool operator==(const board_state&, const board_state&) = default;
};

std::optional<std::string> contents(const std::string& path) {
  if (!file_exists(path)) return std::nullopt;
  std::string bytes = read_bytes(path);
  return bytes;
}

board_state state_of(const board& b) {
  board_state s;
  s.screen = contents(b.screen_path());
  s.plain = contents(b.screen_path("LOGON1.MSG"));
  s.yesterday = contents(b.screen_path("LOGON1.YST"));
  s.tally = contents(b.tally_path());
  // An empty tally is a first reset that never reached its commit: the same
  // as none, for every run that comes after.
  if (s.tally && s.tally->empty()) s.tally.reset();
  s.journal = file_exists(b.journal_path());
  return s;
}

void put_state(const board& b, const board_state& s) {
  for (const auto& [path, bytes] :
       {std::pair{b.screen_path(), s.screen}, std::pair{b.screen_path("LOGON1.MSG"), s.plain},
        std::pair{b.screen_path("LOGON1.YST"), s.yesterday}, std::pair{b.tally_path(), s.tally}}) {
    if (bytes) {
      write_bytes(path, *bytes);
    } else {
      fs::remove(path);
    }
  }
  fs::remove(b.journal_path());
}

// The board's files other than those that change and the journal: what a
// stopped run may leave behind.
std::vector<std::string> leftovers(const board& b, const std::vector<std::string>& before) {
  std::vector<std::string> extra;
  for (const auto& e : fs::recursive_directory_iterator(b.root())) {
    const std::string rel = fs::relative(e.path(), b.root()).string();
    const std::string path = e.path().string();
    if (std::find(before.begin(), before.end(), rel) == before.end() && path != b.screen_path() &&
        path != b.screen_path("LOGON1.MSG") && path != b.screen_path("LOGON1.YST") && path != b.tally_path() &&
        path != b.journal_path())
      extra.push_back(rel);
  }
  return extra;
}

std::vector<std::string> names_on(const board& b) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    names.push_back(fs::relative(e.path(), b.root()).string());
  return names;
}

struct step_case {
  const char* what;
  std::function<void(board&)> prepare;  // the board before the run
  std::vector<std::string> args;
};

const std::vector<step_case> cases = {
    {"a caller who hung up",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
       b.log(hung_up_line);
     },
     {"LOGON1.ANS"}},
    {"a call without a logon",
     [](board& b) {
       b.reset();
       b.status.pubpost = 2;
       b.save_status();
       b.log("   Logon failed\r\n");
     },
     {"LOGON1.ANS"}},
    // The screen of a version that kept no plain copy: the plain copy is
    // made from it, with the tally's change.
    {"a call without a logon on a screen without its plain copy",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
       b.normal();
       std::filesystem::remove(b.screen_path("LOGON1.MSG"));
       b.log("   Logon failed\r\n");
     },
     {"LOGON1.ANS"}},
    {"a reset over a day of callers",
     [](board& b) {
       b.reset();
       b.logon("Dark Rider", 17);
       b.normal();
       b.status.calls = 5;
       b.save_status();
     },
     {"LOGON1.ANS", "RESET"}},
    {"the first reset on a board", [](board&) {}, {"LOGON1.ANS", "RESET"}},
    {"the first call of a new day",
     [](board& b) {
       b.reset();
       b.logon("Night Owl", 3);
       b.normal();
       b.new_day("12/24/26");
       b.logon("Early Bird", 21);
     },
     {"LOGON1.ANS"}},
    // The log read through for what the last run read last, and found at
    // its start.
    {"a caller after the log was cut",
     [](board& b) {
       b.reset();
       b.logon("Night Owl", 3);
       b.logoff(true);
       b.normal();
       b.keep_last_log_lines(3);
       b.logon("Dark Rider", 17);
     },
     {"LOGON1.ANS"}},
    // ZLOG.DAT read for the day that ended, and a row for a call Telegard
    // counted but never logged.
    {"a new user after midnight after a stopped call",
     [](board& b) {
       b.reset();
       b.logon("Night Owl", 3);
       b.logoff();
       b.normal();
       b.logon_then_stopped("Lost Soul", 13);
       b.logon("Early Bird", 21, {.new_user = true, .date = "12/24/26"});
       b.logoff();
     },
     {"LOGON1.ANS"}},
};

struct step_fault {
  const char* what;
  const char* strace;  // what strace does at the step
};

struct step_run {
  step_case c;
  step_fault fault;
  std::string what;
};

std::vector<step_run> all_runs() {
  std::vector<step_run> runs;
  for (const step_fault& f : {step_fault{"killed", "signal=KILL"}, step_fault{"terminated", "signal=TERM"},
                              step_fault{"an IO error", "error=EIO"}})
    for (const step_case& c : cases) runs.push_back({c, f, std::string(c.what) + " " + f.what});
  return runs;
}

class AtEveryStep : public ::testing::TestWithParam<step_run> {};

TEST_P(AtEveryStep, LeavesTheOldFilesOrTheNewOnesAndTheNextRunEndsTheSame) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "strace stops the run at each system call";
  if (!can_trace()) GTEST_SKIP() << "strace is not installed";
  const step_run& r = GetParam();
  board b;
  r.c.prepare(b);
  const board_state before = state_of(b);
  const std::vector<std::string> names_before = names_on(b);
  run_options options;
  options.directory = b.root();

  const std::vector<syscall_step> all = trace_run(quendrix_binary(), r.c.args, options);
  const std::vector<syscall_step> steps = sanitized() ? own_steps(all) : all;
  const board_state after = state_of(b);
  ASSERT_NE(after, before);
  ASSERT_FALSE(after.journal);
  // The moment the change is decided: the journal takes its name; a change
  // to the tally alone is decided by the one write of its record.
  std::size_t commit_point = steps.size();
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (steps[i].name.rfind("rename", 0) == 0 && steps[i].line.find(".QJN\"") != std::string::npos) commit_point = i;
  const bool journalled = commit_point < steps.size();
  for (std::size_t i = 0; i < steps.size() && commit_point == steps.size(); ++i)
    if (steps[i].name == "pwrite64") commit_point = i;
  ASSERT_LT(commit_point, steps.size()) << "no step of the run changed the board";
  // A signal sent at a call arrives as the call returns. From the call that
  // holds the signals before the journal is written, the change is made
  // whole before any signal is let in.
  std::size_t held_from = commit_point;
  if (journalled) {
    for (std::size_t i = 0; i < commit_point; ++i)
      if (steps[i].name == "rt_sigprocmask" && steps[i].line.find("SIG_BLOCK") != std::string::npos) {
        held_from = i;
      }
  }

  std::ostringstream table;
  std::map<std::string, int> counts;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    put_state(b, before);
    const run_result stopped = run_injected(steps[i], r.fault.strace, quendrix_binary(), r.c.args, options);
    const board_state left = state_of(b);
    const char* outcome = left.journal ? "pending" : left == before ? "old" : left == after ? "new" : "MIXED";
    table << "  " << i + 1 << "\t" << outcome << "\texit " << stopped.exit_code << " signal " << stopped.signal << "\t"
          << steps[i].line.substr(0, 100) << "\n";
    const std::string where = "step " + std::to_string(i + 1) + " " + steps[i].line;

    ASSERT_STRNE(outcome, "MIXED") << where;
    const std::string fault = r.fault.strace;
    if (i <= commit_point) {
      EXPECT_STRNE(outcome, "pending") << where;
    }
    if (fault == "error=EIO") {
      // A failed call may be one the run can do without; either way a
      // failure is never reported as success, and a success never lost.
      if (stopped.exit_code == 0) {
        EXPECT_STREQ(outcome, "new") << where;
      } else {
        EXPECT_STRNE(outcome, "new") << where << "\n" << stopped.err;
      }
    } else if (fault == "signal=KILL") {
      EXPECT_STREQ(outcome, i <= commit_point ? "old" : std::string(outcome) == "pending" ? "pending" : "new") << where;
    } else {
      // The interrupt cleans up before the change is decided, and waits for
      // the change to be whole after.
      EXPECT_STREQ(outcome, i < held_from ? "old" : "new") << where;
      if (i < held_from) {
        EXPECT_EQ(leftovers(b, names_before), std::vector<std::string>{}) << where;
      }
    }
    ++counts[outcome];

    // The sysop (or the runner) runs the same command again.
    const run_result again = b.run(r.c.args);
    ASSERT_EQ(again.exit_code, 0) << where << "\n" << again.out << again.err;
    const board_state ended = state_of(b);
    ASSERT_EQ(ended.screen, after.screen) << where;
    ASSERT_EQ(ended.plain, after.plain) << where;
    ASSERT_EQ(ended.yesterday, after.yesterday) << where;
    ASSERT_EQ(ended.tally, after.tally) << where;
    ASSERT_FALSE(ended.journal) << where;
    // What a kill left beside the screen is never used again.
    for (const std::string& left : leftovers(b, names_before)) fs::remove(b.path(left));
  }
  std::cout << "[ measured ] " << r.what << ": " << steps.size() << " steps, commit at step " << commit_point + 1
            << ":";
  for (const auto& [outcome, n] : counts) std::cout << " " << n << " " << outcome;
  std::cout << "\n" << table.str();
}

INSTANTIATE_TEST_SUITE_P(Runs, AtEveryStep, ::testing::ValuesIn(all_runs()), case_name{});

}  // namespace
}  // namespace quendrix::testing
