// The sysop's own screen, where the run is watched: on a POSIX host the
// controlling terminal, drawn with escape sequences (renderer.h); on Windows
// the console window, drawn cell by cell through the console API, whose
// colour attribute is the PC's own. It cannot be redirected: without one
// (cron, a service, an event script without a screen) there is nothing to
// draw on.
#pragma once

#include <memory>
#include <optional>

#include "console/screen.h"
#include "platform/native_file.h"

namespace quendrix::console {

class terminal {
 public:
  // The process's terminal, or nothing when it has none.
  static std::optional<terminal> open_controlling();

  terminal(terminal&& other) noexcept;
  terminal& operator=(terminal&&) = delete;
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;
  ~terminal();

  // True when `other` is this same terminal, as standard output is when it
  // is not redirected.
  [[nodiscard]] bool is(platform::native_file other) const;

  // Brings the terminal up to date with `s`: what changed since the last
  // time, and a bell for each the model rang. An interrupt from here on
  // leaves the terminal as tidy() would.
  void show(screen& s);

  // Leaves the terminal in its normal state: default colours, the cursor
  // shown at column 1 of a fresh line below everything drawn, so that the
  // shell's prompt never writes over the screen. A terminal that went away
  // is ignored.
  void tidy(const screen& s);

 private:
  struct state;  // the host's own
  explicit terminal(std::unique_ptr<state> s);
  std::unique_ptr<state> state_;
};

}  // namespace quendrix::console
