#include "console/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "console/renderer.h"
#include "platform/posix/terminal_restore.h"
#include "platform/write_all.h"

namespace quendrix::console {

struct terminal::state {
  int fd;
  renderer draw;

  // Writes every byte; a terminal that went away is ignored.
  void write(std::string_view bytes) const { static_cast<void>(platform::write_all(fd, bytes, "/dev/tty")); }
};

std::optional<terminal> terminal::open_controlling() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  winsize size{};
  int cols = 80;
  int rows = 25;
  // A terminal that does not know its size is taken to be the PC's.
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    cols = size.ws_col;
    rows = size.ws_row;
  }
  return terminal(std::make_unique<state>(state{fd, renderer(cols, rows)}));
}

terminal::terminal(std::unique_ptr<state> s) : state_(std::move(s)) {}

terminal::terminal(terminal&& other) noexcept = default;

terminal::~terminal() {
  if (state_) ::close(state_->fd);
}

bool terminal::is(platform::native_file other) const {
  // An fd opened from /dev/tty describes /dev/tty itself, so the devices
  // cannot be compared; a terminal whose session is ours is the controlling
  // terminal, which is this one.
  return ::isatty(other) == 1 && ::tcgetsid(other) == ::getsid(0);
}

void terminal::show(screen& s) {
  const std::string bytes = state_->draw.frame(s);
  if (!bytes.empty()) state_->write(bytes);
  platform::restore_terminal_on_interrupt(state_->fd, state_->draw.tidy(s));
}

void terminal::tidy(const screen& s) { state_->write(state_->draw.tidy(s)); }

}  // namespace quendrix::console
