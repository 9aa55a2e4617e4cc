// Runs a program as a sysop's batch file would, without a controlling
// terminal, and collects what it wrote.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

struct run_result {
  int exit_code = -1;   // -1 when it ended by a signal
  int signal = 0;
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
};

struct run_options {
  std::string directory = ".";
  std::map<std::string, std::string> env;  // added to the environment
  std::optional<std::string> stdout_file;  // standard output to this file instead of a pipe
  std::vector<std::string> prefix;         // e.g. {"setpriv", ...} or {"prlimit", ...}
};

// Waits for a child process; its exit code (-1 when a signal ended it) and
// the signal, if any.
struct process_end {
  int exit_code = -1;
  int signal = 0;
};
process_end wait_for(int pid);

run_result run_program(const std::string& program, const std::vector<std::string>& args, const run_options& options);

// Paths of the programs under test, given by the build.
std::string quendrix_binary();
std::string sampleboard_binary();

}  // namespace quendrix::testing
