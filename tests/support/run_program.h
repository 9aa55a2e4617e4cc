// Runs a program as a sysop's batch file would, without a controlling
// terminal, and collects what it wrote.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

struct run_result {
  int exit_code = -1;  // -1 when it ended by a signal
  int signal = 0;
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error
};

struct run_options {
  std::string directory = ".";
  std::map<std::string, std::string> env;  // added to the environment
  std::optional<std::string> stdout_file;  // standard output to this file instead of a pipe
  bool error_with_output = false;          // and standard error to the same, as 2>&1 sends it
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

// Paths of the programs under test, given by the build. The quendrix program
// under test is the one this build made, or the one QUENDRIX_UNDER_TEST
// names (set when the build is configured, or in the environment of the
// test run), such as the Windows build's quendrix.exe.
std::string quendrix_binary();
std::string sampleboard_binary();

// True when the program under test is a Windows program: run_program then
// starts it under wine (QUENDRIX_WINE, or wine's loader for its kind), and
// a test that needs a tool that only sees POSIX programs (strace, setpriv,
// prlimit, a pseudo-terminal, a FIFO) skips itself with its reason.
bool testing_windows_program();

// The command that starts `program`: the program itself, or wine and the
// program for a Windows program.
std::vector<std::string> command_for(const std::string& program);
inline constexpr const char* needs_posix_program = "the program under test is a Windows program, run under wine: ";

}  // namespace quendrix::testing
