#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace quendrix::testing {

std::string quendrix_binary() {
  if (const char* chosen = std::getenv("QUENDRIX_UNDER_TEST"); chosen != nullptr && *chosen != '\0') return chosen;
  return QUENDRIX_BINARY;
}
std::string sampleboard_binary() { return SAMPLEBOARD_BINARY; }

namespace {

bool is_windows_program(const std::string& program) {
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

// Whether the program is a 64-bit one (PE32+): the optional header's magic
// number, at the offset the DOS header's last field gives, plus 24.
bool is_64_bit_program(const std::string& program) {
  std::ifstream in(program, std::ios::binary);
  char dos[64];
  if (!in.read(dos, sizeof dos)) return false;
  std::uint32_t pe = 0;
  for (int i = 3; i >= 0; --i) pe = (pe << 8) | static_cast<unsigned char>(dos[60 + i]);
  char magic[2];
  if (!in.seekg(pe + 24) || !in.read(magic, 2)) return false;
  return magic[0] == '\x0b' && magic[1] == '\x02';
}

// With 32-bit wine installed beside the 64-bit one, Debian's `wine` starts
// a 64-bit program through start.exe, in a process of its own: a signal
// sent to the process the test started would never reach the program, and
// the program would outlive a test that kills it. The 64-bit loader runs it
// in the process itself; a 32-bit program is `wine`'s own.
std::string wine_for(const std::string& program) {
  if (const char* chosen = std::getenv("QUENDRIX_WINE"); chosen != nullptr && *chosen != '\0') return chosen;
  const std::string loader64 = "/usr/lib/wine/wine64";
  if (is_64_bit_program(program) && ::access(loader64.c_str(), X_OK) == 0) return loader64;
  return "wine";
}

}  // namespace

bool testing_windows_program() { return is_windows_program(quendrix_binary()); }

std::vector<std::string> command_for(const std::string& program) {
  if (is_windows_program(program)) return {wine_for(program), program};
  return {program};
}

process_end wait_for(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  process_end end;
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

run_result run_program(const std::string& program, const std::vector<std::string>& args, const run_options& options) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  std::vector<std::string> argv_strings = options.prefix;
  for (const std::string& word : command_for(program)) argv_strings.push_back(word);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (options.env.count(name) == 0) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : options.env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    // No controlling terminal, as under cron or a board's event script.
    ::setsid();
    if (::chdir(options.directory.c_str()) != 0) ::_exit(126);
    if (options.stdout_file) {
      const int fd = ::open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) ::_exit(126);
      ::dup2(fd, STDOUT_FILENO);
    } else {
      ::dup2(out_pipe[1], STDOUT_FILENO);
    }
    ::dup2(options.error_with_output ? STDOUT_FILENO : err_pipe[1], STDERR_FILENO);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);

  run_result result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  const process_end end = wait_for(pid);
  result.exit_code = end.exit_code;
  result.signal = end.signal;
  return result;
}

}  // namespace quendrix::testing
