// A request from outside to stop the runner: SIGTERM (systemd, kill), SIGINT
// (Ctrl-C) or SIGHUP (the sysop's terminal closed); on Windows Ctrl-C,
// Ctrl-Break, closing the console window, logging off or shutting down. Unlike a single run,
// which ends at once on these, the runner finishes the request in hand and
// then stops, so that no answer is left half given.
#pragma once

#include <chrono>
#include <cstdint>

namespace quendrix::platform {

class stop_signal {
 public:
  // From now on the stop signals set the request instead of ending the
  // process. A runner whose log reader went away goes on, so a broken pipe
  // does not end it either.
  static stop_signal& catch_stops();

  [[nodiscard]] bool requested() const;

  // Waits for `pause`, or less when a stop is asked; true when one was.
  bool wait(std::chrono::milliseconds pause) const;

  // What a wait watches to wake up when a stop is asked: a descriptor that
  // turns readable; on Windows an event's HANDLE that is set.
  [[nodiscard]] std::intptr_t waitable() const;

  stop_signal(const stop_signal&) = delete;
  stop_signal& operator=(const stop_signal&) = delete;

 private:
  stop_signal();
};

}  // namespace quendrix::platform
