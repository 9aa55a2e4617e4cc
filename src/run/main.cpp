// quendrix: after every call, adds the latest caller to the board's screen
// of today's callers.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/dospath.h"
#include "platform/interrupts.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_output.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  using namespace quendrix;
  // Before any file is opened, so that none of the board's files can become
  // standard output or error. Without /dev/null there is nowhere safe to
  // say anything.
  if (!platform::fill_closed_standard_descriptors()) return 1;
  platform::install_interrupt_handlers();
  platform::ignore_broken_pipes_and_size_limits();
  console::console con = console::console::on_controlling_terminal();
  const bool shared = con.shares_terminal_with(STDOUT_FILENO);
  int code = 1;
  {
    platform::standard_output out = shared ? platform::standard_output(con) : platform::standard_output(STDOUT_FILENO);
    platform::diagnostics err = con.shares_terminal_with(STDERR_FILENO) ? platform::diagnostics(out, con)
                                                                         : platform::diagnostics(out, STDERR_FILENO);
    // The board's files are the job: the run finishes it and its exit code
    // is the job's, and the sysop hears once that its messages were lost.
    out.when_lost([&err](const std::string& reason) {
      err.line("cannot write standard output: " + reason + "; the run goes on without it");
    });
    const platform::environment env = platform::process_environment();
    const std::vector<std::string> args(argv + 1, argv + argc);
    code = run::quendrix(args, run::run_io{con, out, err, env});
    // The last of standard output while there is still someone to tell.
    out.flush();
    out.when_lost(nullptr);
  }
  return code;
}
