// The controlling terminal, where the sysop watches the run. The console
// cannot be redirected: without a controlling terminal (cron, an event
// script without a screen) there is nothing to draw on.
#pragma once

#include <optional>
#include <string_view>

namespace quendrix::console {

class terminal {
 public:
  // /dev/tty, or nothing when the process has no controlling terminal.
  static std::optional<terminal> open_controlling();

  terminal(terminal&& other) noexcept;
  terminal& operator=(terminal&&) = delete;
  terminal(const terminal&) = delete;
  terminal& operator=(const terminal&) = delete;
  ~terminal();

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] int columns() const { return columns_; }
  [[nodiscard]] int rows() const { return rows_; }

  // True when `other_fd` is this same terminal, as standard output is when
  // it is not redirected.
  [[nodiscard]] bool is(int other_fd) const;

  // Writes every byte; a terminal that went away is ignored.
  void write(std::string_view bytes) const;

 private:
  terminal(int fd, int columns, int rows) : fd_(fd), columns_(columns), rows_(rows) {}
  int fd_;
  int columns_;
  int rows_;
};

}  // namespace quendrix::console
