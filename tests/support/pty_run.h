// Runs a program on a pseudo-terminal of a given size, as the sysop's own
// screen, and collects every byte the terminal receives.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

struct terminal_run {
  int exit_code = -1;
  int signal = 0;
  std::string received;  // everything written to the terminal
};

struct terminal_options {
  std::string directory = ".";
  int columns = 80;
  int rows = 25;
  std::optional<std::string> stdout_file;  // standard output redirected here
  std::map<std::string, std::string> env;
};

terminal_run run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                             const terminal_options& options);

}  // namespace quendrix::testing
