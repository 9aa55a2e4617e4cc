// `quendrix --watch` started as a service would start it: in a board's
// directory, without a terminal, its standard error kept for the test.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quendrix::testing {

// Waits until `done` holds, looking every few milliseconds, for at most
// `limit`; false when it never did.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

class runner_process {
 public:
  // `prefix` runs before the program (setpriv, for example).
  explicit runner_process(const std::string& directory, const std::map<std::string, std::string>& env = {},
                          const std::vector<std::string>& args = {"--watch"},
                          const std::vector<std::string>& prefix = {});
  runner_process(const runner_process&) = delete;
  runner_process& operator=(const runner_process&) = delete;
  ~runner_process();  // a runner still going is killed

  [[nodiscard]] int pid() const { return pid_; }
  void signal(int sig) const;
  // Waits for the runner to end, for at most `limit`; then kills it.
  process_end wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
  [[nodiscard]] bool running() const { return pid_ > 0; }

  // Its standard error so far.
  [[nodiscard]] std::string log() const;
  // The log's lines after "quendrix: ", so far.
  [[nodiscard]] std::vector<std::string> log_lines() const;
  // Waits until the log holds `count` lines.
  bool wait_for_log_lines(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  temp_dir logs_;
  int pid_ = -1;
};

// What the runner makes of a run, from the same run made on the command
// line (its exit code, standard output and standard error):
// The run's lines on standard error, each without "quendrix: ", joined by
// "; "; empty when it said nothing.
std::string said_in_one_line(const run_result& r);
// The runner's log line for `request`: "NODE1.QRQ: " and what the run said,
// or "exit N" when it said nothing.
std::string expected_log(const std::string& request, const run_result& r);
// The outcome file: the exit code, standard output with a CR LF after a
// last message without one, and "quendrix: " with what the run said, each
// line ending with CR LF.
std::string expected_outcome(const run_result& r);

// The files of a directory tree and their bytes, to see that nothing changed;
// those whose relative path starts with `skip` (when given) are left out.
std::map<std::string, std::string> tree_bytes(const std::string& root, const std::string& skip = "");

// The names of the files that differ between two trees, one a line; empty
// when they are the same. Large files are not printed.
std::string files_that_differ(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b);

}  // namespace quendrix::testing
