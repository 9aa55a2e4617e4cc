/*
 * Builds the stop a failed step returns, and prints it when the run ends, giving exit code 1.
 */
#include "run/stop.h"

namespace quendrix::run {

stop cannot(std::string_view message, std::string_view what, const platform::failure& why) {
  return stop{message, std::string(what) + " " + why.describe()};
}

int report(run_io& io, const stop& s) {
  if (s.bell) io.out.write("\a");
  io.out.write(s.message);
  if (s.line_break) io.out.line_break();
  io.err.line(s.detail);
  return 1;
}

}  // namespace quendrix::run
