/*
 * Starts the program in a child whose terminal is a new pseudo-terminal, gathers what arrives at
 * the master side until reading ends, and then waits for the child to get its exit code or signal.
 */
#include "support/pty_run.h"

#include "support/run_program.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace quendrix::testing {

terminal_run run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                             const terminal_options& options) {
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_strings, which must not change from here until the exec.
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
    // Only standard output moves to the file; standard input and error stay on the terminal.
    if (options.stdout_file) {
      const int fd = ::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, STDOUT_FILENO);
    }
    // Set after the fork, so the test's own environment stays as it was.
    for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }

  terminal_run result;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      result.received.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the program and its terminal are gone
    }
  }
  ::close(master);
  // Waiting comes after the reading: a child blocked on a full terminal buffer would never end.
  const process_end end = wait_for(pid);
  result.exit_code = end.exit_code;
  result.signal = end.signal;
  return result;
}

}  // namespace quendrix::testing
