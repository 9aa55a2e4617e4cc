// The local console: the operations a DOS text-mode program draws with
// (clear the window, set the colours, go to a column and row, define a
// window, write formatted text at the cursor) on the screen model, shown on
// the controlling terminal when there is one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/screen.h"
#include "console/terminal.h"
#include "platform/native_file.h"

namespace quendrix::console {

class console {
 public:
  // Draws nowhere: a run without a controlling terminal, or a test.
  console() = default;
  explicit console(terminal tty);
  console(const console&) = delete;
  console& operator=(const console&) = delete;
  // The terminal is left tidy: default colours, the cursor shown on a
  // fresh line below everything drawn. An interrupt leaves it the same way.
  ~console();

  // On the controlling terminal if the process has one.
  static console on_controlling_terminal();

  void clrscr() { screen_.clrscr(); }
  void textcolor(int colour) { screen_.textcolor(colour); }
  void textbackground(int colour) { screen_.textbackground(colour); }
  void gotoxy(int x, int y) { screen_.gotoxy(x, y); }
  void window(int left, int top, int right, int bottom) { screen_.window(left, top, right, bottom); }

  // Formats like printf's %s, %d and %c, with every value passed as data:
  // a "%" inside a value prints as itself.
  template <typename... Values>
  void cprintf(std::string_view format, const Values&... values) {
    const std::string args[] = {as_text(values)..., std::string()};
    screen_.cputs(formatted(format, args, sizeof...(Values)));
  }

  // Brings the terminal up to date: one write for everything drawn since.
  void present();

  // Standard output written on this same screen.
  void teletype(std::string_view bytes);
  [[nodiscard]] bool shares_terminal_with(platform::native_file f) const { return tty_ && tty_->is(f); }

  [[nodiscard]] const screen& model() const { return screen_; }

 private:
  static std::string as_text(std::string_view s) { return std::string(s); }
  static std::string as_text(const std::string& s) { return s; }
  static std::string as_text(const char* s) { return s; }
  static std::string as_text(char c) { return std::string(1, c); }
  template <typename I>
  requires std::is_integral_v<I>
  static std::string as_text(I i) { return std::to_string(i); }
  static std::string formatted(std::string_view format, const std::string* args, std::size_t count);

  screen screen_;
  std::optional<terminal> tty_;
};

}  // namespace quendrix::console
