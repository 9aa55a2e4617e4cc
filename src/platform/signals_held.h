// While both of the board's files change, no interrupt may stop the run half
// way: Ctrl-C, a hang-up of the sysop's terminal or a kill from an event
// script that arrives meanwhile takes effect once the change is whole.
#pragma once

namespace quendrix::platform {

// Holds the interrupt signals from its construction to its end. Sections
// may nest; the signals are let through when the outermost one ends.
class signals_held {
 public:
  signals_held();
  ~signals_held();
  signals_held(const signals_held&) = delete;
  signals_held& operator=(const signals_held&) = delete;
};

}  // namespace quendrix::platform
