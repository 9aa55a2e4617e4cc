/*
 * Keeps a grid of characters and colours, with one cursor shared by window text and teletype
 * output. Both go through write(), which handles control characters, wrapping and scrolling, and
 * changes cells through put(). A row is marked as changed only when a cell in it really differs,
 * so drawing the same content again marks nothing. Bells are counted until they are taken.
 */
#include "console/screen.h"

#include <algorithm>

namespace quendrix::console {

namespace {
constexpr char bel = 7;
constexpr char backspace = 8;
constexpr char line_feed = 10;
constexpr char carriage_return = 13;
}  // namespace

screen::screen(std::uint8_t startup_attr)
    : attr_(static_cast<std::uint8_t>(startup_attr & 0x7F)),
      startup_background_(static_cast<std::uint8_t>(startup_attr & 0x70)) {
  cells_.fill(cell{' ', attr_});
  changed_.set();
}

int screen::last_drawn_row(int last_col, int last_row) const {
  for (int row = std::min(last_row, rows); row >= 1; --row)
    for (int col = 1; col <= std::min(last_col, columns); ++col) {
      const cell& c = at(col, row);
      // A space counts as drawn only when its background differs from the startup one, since its
      // foreground cannot be seen.
      if (c.ch != ' ' || (c.attr & 0x70) != startup_background_) return row;
    }
  return 0;
}

void screen::put(int col, int row, cell c) {
  cell& target = cells_[index(col, row)];
  if (target == c) return;
  target = c;
  changed_.set(static_cast<std::size_t>(row - 1));
}

void screen::clrscr() {
  for (int r = win_.top; r <= win_.bottom; ++r)
    for (int c = win_.left; c <= win_.right; ++c) put(c, r, cell{' ', attr_});
  col_ = win_.left;
  row_ = win_.top;
}

// Bit 7 of the colour is blinking: 142 (128 + 14) gives blinking yellow, and the background bits
// stay.
void screen::textcolor(int colour) { attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x8F)); }

// Only three background bits fit, so 12 becomes 4; blinking and the foreground are kept.
void screen::textbackground(int colour) { attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour << 4) & 0x7F)); }

void screen::gotoxy(int x, int y) {
  const int width = win_.right - win_.left + 1;
  const int height = win_.bottom - win_.top + 1;
  // Positions count from the window's corner; one outside the window leaves the cursor where it
  // was.
  if (x < 1 || x > width || y < 1 || y > height) return;
  col_ = win_.left + x - 1;
  row_ = win_.top + y - 1;
}

void screen::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > columns || bottom > rows || right < left || bottom < top) return;
  win_ = rect{left, top, right, bottom};
  col_ = left;
  row_ = top;
}

void screen::scroll_up(const rect& area, std::uint8_t fill_attr) {
  // Going from the top down reads each row before it is overwritten.
  for (int r = area.top; r < area.bottom; ++r)
    for (int c = area.left; c <= area.right; ++c) put(c, r, at(c, r + 1));
  for (int c = area.left; c <= area.right; ++c) put(c, area.bottom, cell{' ', fill_attr});
}

void screen::write(std::string_view text, const rect& area, colours from) {
  for (const char ch : text) {
    switch (ch) {
      case bel:
        ++bells_;
        break;
      case backspace:
        if (col_ > area.left) --col_;
        break;
      case line_feed:
        ++row_;
        break;
      case carriage_return:
        col_ = area.left;
        break;
      default: {
        const std::uint8_t attr = from == colours::current ? attr_ : at(col_, row_).attr;
        put(col_, row_, cell{static_cast<std::uint8_t>(ch), attr});
        ++col_;
        break;
      }
    }
    // The column is wrapped first, because wrapping on the bottom row pushes the cursor below the
    // area, and the scroll must then happen before the next character is put there.
    if (col_ > area.right) {
      col_ = area.left;
      ++row_;
    }
    if (row_ > area.bottom) {
      // The teletype's new bottom row takes the colour under the cursor, as
      // the PC's teletype scroll does.
      scroll_up(area, from == colours::current ? attr_ : at(col_, area.bottom).attr);
      row_ = area.bottom;
    }
  }
}

void screen::cputs(std::string_view text) { write(text, win_, colours::current); }

void screen::teletype(std::string_view text) { write(text, rect{}, colours::cells); }

int screen::take_bells() {
  const int rang = bells_;
  bells_ = 0;
  return rang;
}

}  // namespace quendrix::console
