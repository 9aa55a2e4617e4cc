// The screen model drawn on a terminal: exact bytes for small frames, and
// what a real terminal emulator shows after them.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include "support/vterm_screen.h"

namespace quendrix::console {
namespace {

using testing::emulated_terminal;

// The PC's colour numbers are the emulator's palette indices in another
// order: PC 1 (blue) is palette 4, PC 4 (red) is palette 1, and so on.
int palette(int pc_colour) {
  static const int order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return pc_colour < 8 ? order[pc_colour] : 8 + order[pc_colour - 8];
}

TEST(Renderer, TheFirstFrameClearsAndPaintsTheWholeScreen) {
  screen s;
  s.clrscr();
  s.textcolor(14);
  s.textbackground(1);
  s.gotoxy(3, 2);
  s.cputs("Hi");
  renderer r(80, 25);
  const std::string frame = r.frame(s);
  EXPECT_EQ(frame.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J", 0), 0U);

  emulated_terminal term(80, 25);
  term.feed(frame);
  EXPECT_EQ(term.text(2, 1, 6), "  Hi  ");
  EXPECT_EQ(term.fg(3, 2), palette(14));
  EXPECT_EQ(term.bg(3, 2), palette(1));
  EXPECT_EQ(term.fg(1, 1), palette(7));
  EXPECT_EQ(term.bg(1, 1), palette(0));
  EXPECT_EQ(term.fg(80, 25), palette(7));
  EXPECT_EQ(term.cursor_col(), 5);
  EXPECT_EQ(term.cursor_row(), 2);
  EXPECT_TRUE(term.cursor_visible());
}

TEST(Renderer, ALaterFrameSendsOnlyWhatChanged) {
  screen s;
  renderer r(80, 25);
  r.frame(s);
  s.gotoxy(5, 3);
  s.textcolor(14);
  s.textbackground(1);
  s.cputs("X");
  EXPECT_EQ(r.frame(s), "\x1b[?25l\x1b[3;5H\x1b[0;93;44mX\x1b[?25h");
  EXPECT_EQ(r.frame(s), "");  // nothing changed
  s.gotoxy(1, 1);
  EXPECT_EQ(r.frame(s), "\x1b[1;1H");  // only the cursor moved
  s.cputs("\a\a");
  EXPECT_EQ(r.frame(s), "\a\a");
}

TEST(Renderer, RowsThatScrollAreRedrawn) {
  screen s;
  renderer r(80, 25);
  emulated_terminal term(80, 25);
  s.window(60, 10, 70, 12);
  s.cputs("aaaaaaaaaaabbbbbbbbbbbccccccccccc");
  term.feed(r.frame(s));
  s.cputs("ddddddddddd");  // scrolls the window's contents up a row
  term.feed(r.frame(s));
  EXPECT_EQ(term.text(10, 60, 70), "ccccccccccc");
  EXPECT_EQ(term.text(11, 60, 70), "ddddddddddd");
  EXPECT_EQ(term.text(12, 60, 70), "           ");
  EXPECT_EQ(term.text(10, 59, 59), " ");
}

// Whatever a cell holds (a caller's name can hold anything), no control
// character reaches the terminal: every byte shows as its glyph.
TEST(Renderer, EveryByteOfACellShowsAsItsGlyph) {
  screen s;
  s.window(1, 1, 80, 24);
  for (int b = 0; b < 256; ++b)
    s.cputs(std::string(1, static_cast<char>(b == 7 || b == 8 || b == 10 || b == 13 ? 'x' : b)));
  renderer r(80, 25);
  const std::string frame = r.frame(s);
  std::string stripped;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == '\x1b') {
      while (i < frame.size() && !std::isalpha(static_cast<unsigned char>(frame[i]))) ++i;
      continue;
    }
    stripped += frame[i];
  }
  for (const char c : stripped) EXPECT_GE(static_cast<unsigned char>(c), 0x20U);
  emulated_terminal term(80, 25);
  term.feed(frame);
  EXPECT_EQ(term.glyph(28, 1), "←");  // byte 27, ESC
  EXPECT_EQ(term.glyph(10, 1), "○");  // byte 9, TAB
  EXPECT_EQ(term.glyph(48, 2), "⌂");  // byte 127
  EXPECT_EQ(term.glyph(27, 3), "║");  // byte 186
}

TEST(Renderer, ASmallerTerminalShowsTheTopLeftCornerUngarbled) {
  screen s;
  for (int row = 1; row <= 25; ++row) {
    s.gotoxy(1, row);
    // 79 columns: a write into column 80 of the last row would scroll.
    s.cputs(std::string(1, static_cast<char>('A' + row - 1)) + std::string(77, '-') + "|");
  }
  s.gotoxy(80, 25);
  renderer r(40, 10);
  emulated_terminal term(40, 10);
  term.feed(r.frame(s));
  for (int row = 1; row <= 10; ++row)
    EXPECT_EQ(term.text(row), std::string(1, static_cast<char>('A' + row - 1)) + std::string(39, '-')) << row;
  EXPECT_EQ(term.cursor_col(), 40);
  EXPECT_EQ(term.cursor_row(), 10);
}

TEST(Renderer, ALargerTerminalShowsTheScreenInItsTopLeftCorner) {
  screen s;
  s.gotoxy(80, 24);
  s.cputs("Z");
  renderer r(132, 50);
  emulated_terminal term(132, 50);
  term.feed("left over from before");
  term.feed(r.frame(s));
  EXPECT_EQ(term.glyph(80, 24), "Z");
  EXPECT_EQ(term.text(1, 1, 21), std::string(21, ' '));
  EXPECT_EQ(term.bg(81, 24), -1);  // outside the screen: the terminal's own colours
  EXPECT_EQ(term.bg(80, 25), palette(0));
  EXPECT_EQ(term.bg(1, 26), -1);
}

TEST(Renderer, RestoreLeavesDefaultColoursAndAVisibleCursorWhereTheModelHasIt) {
  screen s;
  s.gotoxy(7, 11);
  renderer r(80, 25);
  emulated_terminal term(80, 25);
  term.feed(r.frame(s));
  term.feed("\x1b[?25l");
  term.feed(r.restore(s));
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_col(), 7);
  EXPECT_EQ(term.cursor_row(), 11);
  term.feed("x");
  EXPECT_EQ(term.fg(7, 11), -1);
  EXPECT_EQ(r.restore(s), "\x1b[0m\x1b[11;7H\x1b[?25h");
}

TEST(Renderer, BlinkingCellsBlink) {
  screen s;
  s.textcolor(0x8F);
  s.cputs("B");
  renderer r(80, 25);
  emulated_terminal term(80, 25);
  term.feed(r.frame(s));
  EXPECT_TRUE(term.blink(1, 1));
  EXPECT_EQ(term.fg(1, 1), 15);
}

}  // namespace
}  // namespace quendrix::console
