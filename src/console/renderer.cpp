/*
 * Turns the screen model into the bytes a terminal needs, by comparing visible cells with the copy
 * last sent. frame() keeps that copy together with the terminal's cursor place and colours, so its
 * results must be sent in order and none dropped. tidy() and restore() only build closing bytes
 * and leave that state alone.
 */
#include "console/renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace quendrix::console {

namespace {

// The PC's colour numbers in the order ECMA-48 counts them (black, red,
// green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> ecma_colour{0, 4, 2, 6, 1, 5, 3, 7};

std::string cursor_to(int col, int row) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H"; }

}  // namespace

renderer::renderer(int terminal_columns, int terminal_rows) : term_cols_(terminal_columns), term_rows_(terminal_rows) {}

int renderer::visible_columns() const { return std::clamp(term_cols_, 0, columns); }
int renderer::visible_rows() const { return std::clamp(term_rows_, 0, rows); }

void renderer::move_to(std::string& out, int col, int row) {
  if (col == at_col_ && row == at_row_) return;
  out += cursor_to(col, row);
  at_col_ = col;
  at_row_ = row;
}

// Attribute 0x1E, yellow on blue, has foreground 14, sent as 90 + 3, and background 1, sent as 40
// + 4: ESC [ 0 ; 93 ; 44 m. The leading 0 also clears blinking left by an earlier cell, which is
// why both colours are sent again each time.
void renderer::colours(std::string& out, std::uint8_t attr) {
  if (colours_known_ && attr == colours_) return;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  out += "\x1b[0;";
  out += std::to_string(fg < 8 ? 30 + ecma_colour[static_cast<std::size_t>(fg)]
                               : 90 + ecma_colour[static_cast<std::size_t>(fg - 8)]);
  out += ';';
  out += std::to_string(40 + ecma_colour[static_cast<std::size_t>(bg)]);
  if ((attr & 0x80) != 0) out += ";5";
  out += 'm';
  colours_known_ = true;
  colours_ = attr;
}

std::string renderer::frame(screen& s) {
  std::string out;
  const bool first = !started_;
  if (first) {
    out += "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
    started_ = true;
    at_col_ = at_row_ = 1;
    colours_known_ = false;
  }

  const int vis_cols = visible_columns();
  const int vis_rows = visible_rows();
  bool hidden = first;
  for (int row = 1; row <= vis_rows; ++row) {
    if (!first && !s.row_changed(row)) continue;
    for (int col = 1; col <= vis_cols; ++col) {
      const cell& now = s.at(col, row);
      cell& was = shown_[static_cast<std::size_t>((row - 1) * columns + (col - 1))];
      // A changed row may hold many unchanged cells; move_to() jumps over the ones skipped here.
      if (!first && now == was) continue;
      if (!hidden) {
        out += "\x1b[?25l";
        hidden = true;
      }
      move_to(out, col, row);
      colours(out, now.attr);
      out += platform::cp437_utf8(now.ch);
      was = now;
      // After the last column the terminal's cursor waits to wrap; only an
      // explicit position is safe from there.
      if (col < term_cols_) {
        ++at_col_;
      } else {
        at_col_ = at_row_ = 0;
      }
    }
  }
  s.forget_changes();

  for (int rang = s.take_bells(); rang > 0; --rang) out += '\a';

  // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in order
  // even when nothing is visible.
  const int want_col = std::clamp(s.cursor_col(), 1, std::max(vis_cols, 1));
  const int want_row = std::clamp(s.cursor_row(), 1, std::max(vis_rows, 1));
  if (want_col != at_col_ || want_row != at_row_) move_to(out, want_col, want_row);
  if (hidden) out += "\x1b[?25h";
  return out;
}

std::string renderer::tidy(const screen& s) const {
  const int vis_rows = std::max(visible_rows(), 1);
  const int below_drawn = s.last_drawn_row(visible_columns(), visible_rows()) + 1;
  // With drawing down to row 10 and the cursor on row 12, the fresh line is row 12. With drawing
  // down to the last row of 25 it would be row 26, so the line feed sent from row 25 scrolls to
  // make it.
  const int fresh = std::max(below_drawn, std::clamp(s.cursor_row(), 1, vis_rows));
  if (fresh <= vis_rows) return "\x1b[0m" + cursor_to(1, fresh) + "\x1b[?25h";
  return "\x1b[0m" + cursor_to(1, vis_rows) + "\r\n\x1b[?25h";
}

std::string renderer::restore(const screen& s) const {
  const int col = std::clamp(s.cursor_col(), 1, std::max(visible_columns(), 1));
  const int row = std::clamp(s.cursor_row(), 1, std::max(visible_rows(), 1));
  return "\x1b[0m" + cursor_to(col, row) + "\x1b[?25h";
}

}  // namespace quendrix::console
