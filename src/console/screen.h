// The local console as the program sees it: an 80 by 25 PC text screen of
// cells (a character and a colour attribute), a current window, a cursor and
// a current attribute, with the DOS text-mode operations that draw on it
// (console.h lists them).
//
// The model knows nothing of terminals; a renderer shows it on one.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

namespace quendrix::console {

inline constexpr int columns = 80;
inline constexpr int rows = 25;

// Bits 0-3 foreground, 4-6 background, 7 blink.
inline constexpr std::uint8_t light_grey_on_black = 0x07;

struct cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = light_grey_on_black;
  friend bool operator==(const cell&, const cell&) = default;
};

// Screen positions, counted from 1, all inclusive.
struct rect {
  int left = 1;
  int top = 1;
  int right = columns;
  int bottom = rows;
  friend bool operator==(const rect&, const rect&) = default;
};

class screen {
 public:
  explicit screen(std::uint8_t startup_attr = light_grey_on_black);

  // Fills the window with blanks in the current attribute; cursor to its
  // top-left.
  void clrscr();
  // attribute = (attribute AND 0x70) OR (colour AND 0x8F)
  void textcolor(int colour);
  // attribute = (attribute AND 0x8F) OR ((colour << 4) AND 0x7F)
  void textbackground(int colour);
  // Column and row relative to the window; a place outside it is ignored.
  void gotoxy(int x, int y);
  // A rectangle that does not fit on the screen, or is inside out, is
  // ignored; otherwise it becomes the window and the cursor goes to its
  // top-left.
  void window(int left, int top, int right, int bottom);
  // The console writer: BEL rings, BS steps left inside the window, LF goes
  // down in the same column, CR goes to the window's left edge, every other
  // byte (TAB too) is put at the cursor. Past the right edge the cursor goes
  // to the next row; past the bottom the window scrolls up.
  void cputs(std::string_view text);

  // Standard output on the same screen, as the PC's teletype writes it:
  // characters keep the colours the cells have, CR LF goes to column 1 of
  // the next row, the whole screen scrolls at its bottom. The console's
  // window plays no part.
  void teletype(std::string_view text);

  [[nodiscard]] const cell& at(int col, int row) const { return cells_[index(col, row)]; }
  [[nodiscard]] int cursor_col() const { return col_; }  // on the screen
  [[nodiscard]] int cursor_row() const { return row_; }
  [[nodiscard]] std::uint8_t attribute() const { return attr_; }
  [[nodiscard]] const rect& current_window() const { return win_; }

  // The lowest of the first `last_row` rows that shows anything within the
  // first `last_col` columns: a character other than a blank, or a
  // background other than the start-up one. 0 when none does.
  [[nodiscard]] int last_drawn_row(int last_col = columns, int last_row = rows) const;

  // For a renderer: which rows changed and how often the bell rang since the
  // last call.
  [[nodiscard]] bool row_changed(int row) const { return changed_[static_cast<std::size_t>(row - 1)]; }
  void forget_changes() { changed_.reset(); }
  int take_bells();

 private:
  static std::size_t index(int col, int row) { return static_cast<std::size_t>((row - 1) * columns + (col - 1)); }
  void put(int col, int row, cell c);
  void scroll_up(const rect& area, std::uint8_t fill_attr);

  // The one character writer behind cputs and teletype: within `area`,
  // characters in the current attribute or in the colours their cells have.
  enum class colours { current, cells };
  void write(std::string_view text, const rect& area, colours from);

  std::array<cell, columns * rows> cells_{};
  std::bitset<rows> changed_;
  rect win_;
  int col_ = 1;
  int row_ = 1;
  std::uint8_t attr_;
  std::uint8_t startup_background_;
  int bells_ = 0;
};

}  // namespace quendrix::console
