/*
 * Draws into a screen model that present() sends to the terminal, if there is one; teletype()
 * presents at once, and the destructor presents what is left before tidying up.
 */
#include "console/console.h"

namespace quendrix::console {

console::console(terminal tty) : tty_(std::move(tty)) {}

console::~console() {
  if (!tty_) return;
  present();
  tty_->tidy(screen_);
}

console console::on_controlling_terminal() {
  if (auto tty = terminal::open_controlling()) return console(std::move(*tty));
  return console();
}

void console::present() {
  if (!tty_) {
    screen_.forget_changes();
    screen_.take_bells();
    return;
  }
  tty_->show(screen_);
}

void console::teletype(std::string_view bytes) {
  screen_.teletype(bytes);
  present();
}

// Values are appended without being scanned again, so "%d%%" with 5 gives "5%". A directive that
// is unknown or has no value left prints as written.
std::string console::formatted(std::string_view format, const std::string* args, std::size_t count) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char directive = format[++i];
    if (directive == '%') {
      out += '%';
    } else if ((directive == 's' || directive == 'd' || directive == 'c') && next < count) {
      out += args[next++];
    } else {
      out += '%';
      out += directive;
    }
  }
  return out;
}

}  // namespace quendrix::console
