// A real terminal emulator (libvterm) to show bytes on, as a caller's or the
// sysop's terminal would, and to read back what it shows.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace quendrix::testing {

class emulated_terminal {
 public:
  emulated_terminal(int columns, int rows);
  emulated_terminal(const emulated_terminal&) = delete;
  emulated_terminal& operator=(const emulated_terminal&) = delete;
  ~emulated_terminal();

  // Bytes as a terminal receives them (UTF-8 text and escape sequences).
  void feed(std::string_view bytes);
  // A code-page-437 screen, its graphics turned into UTF-8 first as a
  // caller's CP437 terminal would show them.
  void feed_cp437(std::string_view bytes);

  // Counted from 1, column first.
  [[nodiscard]] std::string glyph(int col, int row) const;  // UTF-8, " " when empty
  [[nodiscard]] std::string text(int row, int from = 1, int to = 0) const;
  // Palette index 0-15 (bold counts as bright), or -1 for the default.
  [[nodiscard]] int fg(int col, int row) const;
  [[nodiscard]] int bg(int col, int row) const;
  [[nodiscard]] bool blink(int col, int row) const;
  [[nodiscard]] int cursor_col() const;
  [[nodiscard]] int cursor_row() const;
  [[nodiscard]] bool cursor_visible() const { return cursor_visible_; }
  [[nodiscard]] int bells() const { return bells_; }
  [[nodiscard]] int columns() const { return cols_; }
  [[nodiscard]] int rows() const { return rows_; }

  // A picture of the screen, one line per row, for failure messages.
  [[nodiscard]] std::string dump() const;

 private:
  static int on_bell(void* self);
  static int on_settermprop(int prop, void* value, void* self);

  VTerm* vt_;
  VTermScreen* screen_;
  int cols_;
  int rows_;
  int bells_ = 0;
  bool cursor_visible_ = true;
};

// UTF-8 for code-page-437 text: bytes below 128 as they are (escape
// sequences, CR, LF and TAB included), the rest as their glyphs.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace quendrix::testing
