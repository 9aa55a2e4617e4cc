// A window as a sysop sees it: an X server of the test's own (Xvfb), a
// picture of a window taken as xwd takes it, read back as the text it
// shows, and keys typed into it as xdotool types them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quendrix::testing {

// Why an X server cannot be had here (a program missing), or nothing.
std::optional<std::string> x_display_missing();

class x_display {
 public:
  x_display();  // an Xvfb of its own, on a free display
  x_display(const x_display&) = delete;
  x_display& operator=(const x_display&) = delete;
  ~x_display();

  // ":N", for DISPLAY.
  [[nodiscard]] const std::string& name() const { return name_; }
  // The id of the first window whose title starts with `title`.
  [[nodiscard]] std::optional<std::string> window(const std::string& title) const;
  // The rows of text the window shows, each without its trailing blanks,
  // read from a picture of it: its 8 by 16 cells matched against the VGA
  // font's glyphs; a cell that matches none is '?'. Empty when no picture
  // could be taken.
  [[nodiscard]] std::vector<std::string> text_of(const std::string& window) const;
  // Types `keys` (xdotool's names: "ctrl+F9") into the window.
  void press(const std::string& window, const std::string& keys) const;

 private:
  int pid_ = -1;
  std::string name_;
};

// A picture as xwd writes it (ZPixmap, 24 or 32 bits a pixel) read as
// text, as x_display::text_of does; for the tests of the reading itself.
std::vector<std::string> text_of_picture(const std::string& xwd_bytes);

}  // namespace quendrix::testing
