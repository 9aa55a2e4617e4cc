// quendrix: after every call, adds the latest caller to the board's screen
// of today's callers.
#include <unistd.h>

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/dospath.h"
#include "platform/interrupts.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_output.h"
#include "run/driver.h"
#include "run/plain_answers.h"
#include "run/watch.h"

namespace {

using namespace quendrix;

// QUENDRIX_CONSOLE=off (in any case) keeps the console off the terminal,
// for a wrapper started from one: nothing is drawn, and standard output and
// error are plain streams as when they are redirected.
bool console_wanted(const platform::environment& env) {
  const std::optional<std::string> setting = env("QUENDRIX_CONSOLE");
  if (!setting || setting->size() != 3) return true;
  std::string folded;
  for (const char c : *setting) folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return folded != "off";
}

int run_once(const std::vector<std::string>& args, std::string& said_at_the_end) {
  const platform::environment env = platform::process_environment();
  console::console con = console_wanted(env) ? console::console::on_controlling_terminal() : console::console();
  const bool shared = con.shares_terminal_with(STDOUT_FILENO);
  platform::standard_output out = shared ? platform::standard_output(con) : platform::standard_output(STDOUT_FILENO);
  platform::diagnostics err = con.shares_terminal_with(STDERR_FILENO) ? platform::diagnostics(out, con)
                                                                       : platform::diagnostics(out, STDERR_FILENO);
  // The board's files are the job: the run finishes it and its exit code is
  // the job's, and the sysop hears once that its messages were lost.
  out.when_lost([&err](const std::string& reason) {
    err.line("cannot write standard output: " + reason + "; the run goes on without it");
  });
  const int code = run::quendrix(args, run::run_io{con, out, err, env});
  // The last of standard output while there is still someone to tell.
  out.flush();
  out.when_lost(nullptr);
  said_at_the_end = err.take_deferred();
  return code;
}

// Said straight to standard error: by now the console and standard output
// are gone, the terminal left tidy and every temporary file removed.
void last_words(std::string_view text) {
  const std::string line = "quendrix: " + std::string(text) + "\n";
  const ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  static_cast<void>(ignored);
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened, so that none of the board's files can become
  // standard output or error. Without /dev/null there is nowhere safe to
  // say anything.
  if (!platform::fill_closed_standard_descriptors()) return 1;
  platform::install_interrupt_handlers();
  platform::ignore_broken_pipes_and_size_limits();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answer = run::plain_answer(args)) {
    const ssize_t written = ::write(STDOUT_FILENO, answer->data(), answer->size());
    return written == static_cast<ssize_t>(answer->size()) ? 0 : 1;
  }
  try {
    // The runner answers an emulated board's requests; it takes the
    // interrupt signals for its own way of stopping.
    if (!args.empty() && args[0] == "--watch") return run::watch_command(args);
    std::string said_at_the_end;
    const int code = run_once(args, said_at_the_end);
    // What the run did, below the screen the console left on the terminal.
    if (!said_at_the_end.empty()) {
      const ssize_t ignored = ::write(STDERR_FILENO, said_at_the_end.data(), said_at_the_end.size());
      static_cast<void>(ignored);
    }
    return code;
  } catch (const std::bad_alloc&) {
    last_words("out of memory; the run stopped");
  } catch (const std::exception& e) {
    last_words(std::string("the run stopped: ") + e.what());
  }
  return 1;
}
