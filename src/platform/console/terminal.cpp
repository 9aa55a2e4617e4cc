#include "platform/console/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include "platform/write_all.h"

namespace quendrix::console {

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
  return terminal(fd, cols, rows);
}

terminal::terminal(terminal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), columns_(other.columns_), rows_(other.rows_) {}

terminal::~terminal() {
  if (fd_ >= 0) ::close(fd_);
}

bool terminal::is(int other_fd) const {
  // An fd opened from /dev/tty describes /dev/tty itself, so the devices
  // cannot be compared; a terminal whose session is ours is the controlling
  // terminal, which is this one.
  return ::isatty(other_fd) == 1 && ::tcgetsid(other_fd) == ::getsid(0);
}

void terminal::write(std::string_view bytes) const {
  static_cast<void>(platform::write_all(fd_, bytes, "/dev/tty"));
}

}  // namespace quendrix::console
