// quendrix: after every call, adds the latest caller to the board's screen
// of today's callers.
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/interrupts.h"
#include "platform/letters.h"
#include "platform/standard_descriptors.h"
#include "platform/write_all.h"
#include "run/check_run.h"
#include "run/driver.h"
#include "run/plain_answers.h"
#include "runner/watch.h"

namespace {

using namespace quendrix;

// QUENDRIX_CONSOLE=off (in any case) keeps the console off the terminal,
// for a wrapper started from one: nothing is drawn, and standard output and
// error are plain streams as when they are redirected.
bool console_wanted(const platform::environment& env) {
  const std::optional<std::string> setting = env("QUENDRIX_CONSOLE");
  return !setting || !platform::same_ignoring_case(*setting, "off");
}

// Said straight to standard error: by now the console and standard output
// are gone, the terminal left tidy and every temporary file removed.
void last_words(std::string_view text) { platform::say_on_standard_error("quendrix: " + std::string(text) + "\n"); }

int run_once(const std::vector<std::string>& args, std::string& said_at_the_end) {
  // Started as root, the run gives root up where it first reads STATUS.DAT,
  // before anything else of the board is read (run/board_owner.h).
  const auto board = platform::directory::open(".");
  const platform::environment env = platform::process_environment();
  console::console con = console_wanted(env) ? console::console::on_controlling_terminal() : console::console();
  const platform::native_file stdout_file = platform::standard_file(platform::standard_stream::output);
  const platform::native_file stderr_file = platform::standard_file(platform::standard_stream::error);
  const bool shared = con.shares_terminal_with(stdout_file);
  console::standard_output out = shared ? console::standard_output(con) : console::standard_output(stdout_file);
  console::diagnostics err = con.shares_terminal_with(stderr_file)
                                 ? console::diagnostics(out, con)
                                 : console::diagnostics(out, stderr_file, platform::output_and_error_are_one_file());
  // The board's files are the job: the run finishes it and its exit code is
  // the job's, and the sysop hears once that its messages were lost.
  out.when_lost([&err](const std::string& reason) {
    err.line("cannot write standard output: " + reason + "; the run goes on without it");
  });
  const int code = run::quendrix(args, run::run_io{con, out, err, env, board});
  // The last of standard output while there is still someone to tell.
  out.flush();
  out.when_lost(nullptr);
  said_at_the_end = err.take_deferred();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any file is opened, so that none of the board's files can become
  // standard output or error. Without /dev/null there is nowhere safe to
  // say anything.
  if (platform::prepare_standard_streams()) return 1;
  platform::install_interrupt_handlers();
  platform::ignore_broken_pipes_and_size_limits();
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answer = run::plain_answer(args)) {
    return platform::write_all(platform::standard_file(platform::standard_stream::output), *answer, {}) ? 1 : 0;
  }
  try {
    // The runner answers an emulated board's requests; it takes the
    // interrupt signals for its own way of stopping.
    if (!args.empty() && args[0] == "--watch") return runner::watch_command(args);
    // The set-up check reads what a run would and says it in plain text.
    if (run::asks_for_check(args)) return run::check_command(args);
    std::string said_at_the_end;
    const int code = run_once(args, said_at_the_end);
    // What the run did, below the screen the console left on the terminal.
    if (!said_at_the_end.empty()) platform::say_on_standard_error(said_at_the_end);
    return code;
  } catch (const std::bad_alloc&) {
    last_words("out of memory; the run stopped");
  } catch (const std::exception& e) {
    last_words(std::string("the run stopped: ") + e.what());
  }
  return 1;
}
