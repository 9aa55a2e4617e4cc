// quendrix: after every call, adds the latest caller to the board's screen
// of today's callers.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/dospath.h"
#include "platform/interrupts.h"
#include "platform/standard_output.h"
#include "run/driver.h"
#include "run/watch.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--watch")
    return quendrix::run::watch_command(std::vector<std::string>(argv + 1, argv + argc));
  using namespace quendrix;
  platform::install_interrupt_handlers();
  console::console con = console::console::on_controlling_terminal();
  const bool shared = con.shares_terminal_with(STDOUT_FILENO);
  int code = 1;
  {
    platform::standard_output out = shared ? platform::standard_output(con) : platform::standard_output(STDOUT_FILENO);
    platform::diagnostics err = con.shares_terminal_with(STDERR_FILENO) ? platform::diagnostics(out, con)
                                                                         : platform::diagnostics(out, STDERR_FILENO);
    const platform::environment env = platform::process_environment();
    const std::vector<std::string> args(argv + 1, argv + argc);
    code = run::quendrix(args, run::run_io{con, out, err, env});
  }
  return code;
}
