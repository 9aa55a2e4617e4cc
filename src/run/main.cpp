// quendrix: after every call, adds the latest caller to the board's screen
// of today's callers.
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/dospath.h"
#include "platform/interrupts.h"
#include "platform/standard_output.h"
#include "run/driver.h"
#include "run/plain_answers.h"

int main(int argc, char** argv) {
  using namespace quendrix;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const auto answer = run::plain_answer(args)) {
    const ssize_t written = ::write(STDOUT_FILENO, answer->data(), answer->size());
    return written == static_cast<ssize_t>(answer->size()) ? 0 : 1;
  }
  platform::install_interrupt_handlers();
  int code = 1;
  {
    console::console con = console::console::on_controlling_terminal();
    const bool shared = con.shares_terminal_with(STDOUT_FILENO);
    platform::standard_output out = shared ? platform::standard_output(con) : platform::standard_output(STDOUT_FILENO);
    platform::diagnostics err = con.shares_terminal_with(STDERR_FILENO) ? platform::diagnostics(out, con)
                                                                         : platform::diagnostics(out, STDERR_FILENO);
    const platform::environment env = platform::process_environment();
    code = run::quendrix(args, run::run_io{con, out, err, env});
  }
  return code;
}
