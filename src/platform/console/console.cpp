/*
 * Joins the modelled screen to a renderer and a terminal, where there is one. Output changes the
 * model first; present() then sends the renderer's bytes for it and renews what an interrupt would
 * write to tidy up.
 */
#include "platform/console/console.h"

#include "platform/interrupts.h"

namespace quendrix::console {

console::console(terminal tty) : tty_(std::move(tty)), renderer_(std::in_place, tty_->columns(), tty_->rows()) {}

console::~console() {
  if (!tty_) return;
  present();
  tty_->write(renderer_->tidy(screen_));
}

console console::on_controlling_terminal() {
  if (auto tty = terminal::open_controlling()) return console(std::move(*tty));
  return console();
}

void console::present() {
  if (!tty_) {
    // With nothing to draw on, changes and bells are still used up, so they don't pile up.
    screen_.forget_changes();
    screen_.take_bells();
    return;
  }
  const std::string bytes = renderer_->frame(screen_);
  if (!bytes.empty()) tty_->write(bytes);
  // An interrupt from here on leaves the terminal as this frame left it.
  platform::restore_terminal_on_interrupt(tty_->fd(), renderer_->tidy(screen_));
}

void console::teletype(std::string_view bytes) {
  screen_.teletype(bytes);
  present();
}

// Arguments are copied in order and not scanned again, so a percent sign inside one stays text. A
// directive without an argument is kept: "%s %s" with only "a" gives "a %s".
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
