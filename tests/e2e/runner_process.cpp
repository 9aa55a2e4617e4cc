/*
 * Starts the program as a child in a session of its own, its standard error going to a file, and
 * lets a test signal it, wait for it and read that file while it grows. The child's pid is the
 * state that links these calls: the constructor sets it, and once the wait has collected the child
 * it is -1, which turns later signals and the destructor's kill into nothing. Waiting for the end
 * and waiting for log lines share one polling loop. The free functions turn a finished run into
 * the text expected of the runner, and take and compare snapshots of a directory tree.
 */
#include "e2e/runner_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "support/files.h"

extern char** environ;

namespace quendrix::testing {

std::string said_in_one_line(const run_result& r) {
  std::string joined;
  std::size_t at = 0;
  while (at < r.err.size()) {
    std::size_t end = r.err.find('\n', at);
    if (end == std::string::npos) end = r.err.size();
    std::string line = r.err.substr(at, end - at);
    // Without a final newline this lands one past the end, which ends the loop. "quendrix:
    // a\n\nquendrix: b" gives "a; b": the blank line adds no separator.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows program's line end
    if (line.rfind("quendrix: ", 0) == 0) line.erase(0, 10);
    if (line.empty()) continue;
    joined += (joined.empty() ? "" : "; ") + line;
  }
  return joined;
}

std::string expected_log(const std::string& request, const run_result& r) {
  const std::string said = said_in_one_line(r);
  return request + ": " + (said.empty() ? "exit " + std::to_string(r.exit_code) : said);
}

std::string expected_outcome(const run_result& r) {
  std::string text = std::to_string(r.exit_code) + "\r\n" + r.out;
  // Exit 0 with the output "done" and nothing on standard error gives "0\r\ndone\r\n"; an empty
  // output adds no blank line.
  if (!r.out.empty() && r.out.back() != '\n') text += "\r\n";
  const std::string said = said_in_one_line(r);
  if (!said.empty()) text += "quendrix: " + said + "\r\n";
  return text;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Looked at before the clock, so even a limit of zero gets one look, and the last sleep is
    // followed by another.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

runner_process::runner_process(const std::string& directory, const std::map<std::string, std::string>& env,
                               const std::vector<std::string>& args, const std::vector<std::string>& prefix) {
  std::vector<std::string> argv_strings = prefix;
  for (const std::string& word : command_for(quendrix_binary())) argv_strings.push_back(word);
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // These pointers lead into the strings above, so they are taken only once that vector has
  // stopped growing: growth would move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An inherited variable that `env` also names is dropped, so the child sees each such name
    // once, with the value given here.
    if (env.count(entry.substr(0, entry.find('='))) == 0) env_strings.push_back(entry);
  }
  for (const auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  const std::string log_path = logs_ / "stderr";
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    // Failures in the child show up as exit codes in wait(): 126 for the directory, 127 when the
    // program can't be executed. _exit leaves out the exit handlers and unflushed buffers copied
    // from the test process.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const int null_fd = ::open("/dev/null", O_RDWR);
    const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(null_fd, STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(log_fd, STDERR_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
}

runner_process::~runner_process() {
  // setsid made the child's pid its group's id too, which is why the negative pid reaches the
  // group.
  if (pid_ > 0) {
    // The whole group its start made: a tracer or wine before the runner
    // would otherwise leave the runner itself behind.
    ::kill(-pid_, SIGKILL);
    wait_for(pid_);
  }
}

void runner_process::signal(int sig) const {
  // Wine gives a Windows program SIGINT alone as a console event (Ctrl-C);
  // a stop asked any other way reaches it that way.
  if (testing_windows_program() && (sig == SIGTERM || sig == SIGHUP)) sig = SIGINT;
  // The check matters: kill(-1, sig) would signal every process this user may signal.
  if (pid_ > 0) ::kill(pid_, sig);
}

process_end runner_process::wait(std::chrono::milliseconds limit) {
  process_end end;
  if (pid_ <= 0) return end;
  int status = 0;
  // With WNOHANG, waitpid gives 0 while the child runs and its pid once, when it is collected;
  // `status` is filled at that moment.
  const bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  // The system may give a collected pid to another process, so it is forgotten here before
  // signal() or the destructor could use it again.
  pid_ = -1;
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

std::string runner_process::log() const {
  const std::string path = logs_ / "stderr";
  // The child creates the file after the fork, so an early look may find none.
  return file_exists(path) ? read_bytes(path) : std::string();
}

std::vector<std::string> runner_process::log_lines() const {
  std::vector<std::string> lines;
  const std::string text = log();
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    std::string line = text.substr(at, end - at);
    // A Windows program's lines end with CR LF.
    if (testing_windows_program() && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("quendrix: ", 0) == 0) line.erase(0, 10);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

bool runner_process::wait_for_log_lines(std::size_t count, std::chrono::milliseconds limit) const {
  return eventually([&] { return log_lines().size() >= count; }, limit);
}

std::map<std::string, std::string> tree_bytes(const std::string& root, const std::string& skip) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).string();
    // A plain text prefix: "logs" leaves out "logs2/x" as well as everything under "logs".
    if (!skip.empty() && relative.rfind(skip, 0) == 0) continue;
    if (entry.is_directory()) {
      // The slash keeps an empty directory in the snapshot and apart from an empty file of the
      // same name.
      files[relative + "/"] = "";
    } else if (entry.is_regular_file()) {
      files[relative] = read_bytes(entry.path().string());
    } else {
      files[relative] = "(not a plain file)";
    }
  }
  return files;
}

}  // namespace quendrix::testing

namespace quendrix::testing {

std::string files_that_differ(const std::map<std::string, std::string>& a,
                              const std::map<std::string, std::string>& b) {
  std::string names;
  for (const auto& [name, bytes] : a) {
    const auto other = b.find(name);
    if (other == b.end()) {
      names += name + " only in the first\n";
    } else if (other->second != bytes) {
      names += name + " differs\n";
    }
  }
  for (const auto& [name, bytes] : b)
    if (a.count(name) == 0) names += name + " only in the second\n";
  return names;
}

}  // namespace quendrix::testing
