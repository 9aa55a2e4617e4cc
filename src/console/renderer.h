// Shows the screen model on a modern terminal with ECMA-48 sequences.
//
// Every sequence the renderer sends:
//   ESC [ ? 25 l           hide the cursor while a frame is drawn
//   ESC [ ? 25 h           show it again at the end of the frame
//   ESC [ 0 m              default colours (first frame and at the end)
//   CR LF                  at the end, only to scroll up for a fresh line
//                          below a screen drawn to the terminal's last row
//   ESC [ H  ESC [ 2 J     home and erase the display (first frame only)
//   ESC [ r ; c H          put the cursor at row r, column c
//   ESC [ 0 ; f ; b m      colours of a cell: f is 30-37 or 90-97 for the
//                          foreground, b 40-47 for the background
//   ESC [ 0 ; f ; b ; 5 m  the same, blinking
//   BEL                    the bell, once per bell the model rang
// and the characters of the cells as UTF-8 (code page 437 glyphs, so no cell
// ever sends a control character). Nothing else.
//
// A frame sends only what changed since the last one. The screen sits in
// the terminal's top-left corner; a terminal smaller than 80 by 25 shows as
// much of it as fits, and nothing is drawn past its last column or row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace quendrix::console {

class renderer {
 public:
  renderer(int terminal_columns, int terminal_rows);

  // The bytes that bring the terminal from the last frame to `s` now.
  std::string frame(screen& s);

  // The bytes that leave the terminal in its normal state: default colours,
  // the cursor visible where the model has it.
  [[nodiscard]] std::string restore(const screen& s) const;

  // The bytes that end a run on the terminal, or that an interrupt sends:
  // default colours and the cursor visible at column 1 of a fresh line
  // below everything drawn (below the cursor's row if that is lower), so
  // that the shell's prompt never writes over the screen. When that line
  // is past the terminal's last row, the terminal scrolls up one row for it.
  [[nodiscard]] std::string tidy(const screen& s) const;

 private:
  void move_to(std::string& out, int col, int row);
  void colours(std::string& out, std::uint8_t attr);
  [[nodiscard]] int visible_columns() const;
  [[nodiscard]] int visible_rows() const;

  int term_cols_;
  int term_rows_;
  bool started_ = false;
  std::array<cell, columns * rows> shown_{};
  // Where the terminal's cursor is and which colours it writes in; 0 and
  // false when unknown.
  int at_col_ = 0;
  int at_row_ = 0;
  bool colours_known_ = false;
  std::uint8_t colours_ = 0;
};

}  // namespace quendrix::console
