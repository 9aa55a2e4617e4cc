// The console's screen model: the DOS text-mode operations and both
// writers' rules.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"

namespace quendrix::console {
namespace {

std::string text(const screen& s, int row, int from = 1, int to = columns) {
  std::string out;
  for (int c = from; c <= to; ++c) out += static_cast<char>(s.at(c, row).ch);
  return out;
}

struct attr_case {
  std::uint8_t start;
  bool background;
  int colour;
  std::uint8_t result;
};

class Colours : public ::testing::TestWithParam<attr_case> {};

TEST_P(Colours, FollowTheAttributeBitRules) {
  screen s(GetParam().start);
  if (GetParam().background) {
    s.textbackground(GetParam().colour);
  } else {
    s.textcolor(GetParam().colour);
  }
  EXPECT_EQ(s.attribute(), GetParam().result);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rules, Colours,
    ::testing::Values(attr_case{0x07, false, 4, 0x04},   // red on black
                      attr_case{0x47, false, 14, 0x4E},  // keeps the background
                      attr_case{0x07, false, 0x8F, 0x8F},  // colour bit 7 blinks
                      attr_case{0x07, false, 0x1F, 0x0F},  // bits 4 to 6 of a colour are dropped
                      attr_case{0x07, true, 1, 0x17},     // blue background
                      attr_case{0x1E, true, 4, 0x4E},     // keeps the foreground
                      attr_case{0x07, true, 15, 0x77},    // a background above 7 loses its top bit
                      attr_case{0x8F, true, 2, 0x2F}));   // a start-up blink bit is cleared

TEST(Screen, ClearsTheWindowInTheCurrentAttributeAndHomesTheCursor) {
  screen s;
  // clang-format on
  s.cputs("xxxxxxxxxx");
  s.window(3, 2, 6, 4);
  s.textbackground(1);
  s.clrscr();
  EXPECT_EQ(s.cursor_col(), 3);
  EXPECT_EQ(s.cursor_row(), 2);
  for (int r = 2; r <= 4; ++r)
    for (int c = 3; c <= 6; ++c) EXPECT_EQ(s.at(c, r), (cell{' ', 0x17}));
  EXPECT_EQ(s.at(2, 2), (cell{' ', 0x07}));
  EXPECT_EQ(s.at(7, 4), (cell{' ', 0x07}));
  EXPECT_EQ(text(s, 1, 1, 10), "xxxxxxxxxx");
}

struct place {
  int x, y;
  bool moves;
};

class GotoXY : public ::testing::TestWithParam<place> {};

TEST_P(GotoXY, IsRelativeToTheWindowAndIgnoredOutsideIt) {
  screen s;
  s.window(10, 5, 19, 8);  // 10 columns, 4 rows
  s.gotoxy(2, 2);
  s.gotoxy(GetParam().x, GetParam().y);
  if (GetParam().moves) {
    EXPECT_EQ(s.cursor_col(), 9 + GetParam().x);
    EXPECT_EQ(s.cursor_row(), 4 + GetParam().y);
  } else {
    EXPECT_EQ(s.cursor_col(), 11);
    EXPECT_EQ(s.cursor_row(), 6);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Places, GotoXY,
                         ::testing::Values(place{1, 1, true}, place{10, 4, true}, place{5, 3, true},
                                           place{0, 1, false}, place{1, 0, false}, place{11, 1, false},
                                           place{1, 5, false}, place{-3, 2, false}, place{80, 25, false}));
// clang-format on

struct rectangle {
  rect r;
  bool taken;
};

class Window : public ::testing::TestWithParam<rectangle> {};

TEST_P(Window, IsIgnoredWhenItDoesNotFit) {
  screen s;
  s.window(2, 2, 40, 20);
  s.gotoxy(3, 3);
  const rect r = GetParam().r;
  s.window(r.left, r.top, r.right, r.bottom);
  if (GetParam().taken) {
    EXPECT_EQ(s.current_window(), r);
    EXPECT_EQ(s.cursor_col(), r.left);
    EXPECT_EQ(s.cursor_row(), r.top);
  } else {
    EXPECT_EQ(s.current_window(), (rect{2, 2, 40, 20}));
    EXPECT_EQ(s.cursor_col(), 4);
    EXPECT_EQ(s.cursor_row(), 4);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rectangles, Window,
                         ::testing::Values(rectangle{{1, 1, 80, 25}, true}, rectangle{{7, 6, 69, 9}, true},
                                           rectangle{{5, 5, 5, 5}, true}, rectangle{{0, 1, 80, 25}, false},
                                           rectangle{{1, 1, 81, 25}, false}, rectangle{{1, 1, 80, 26}, false},
                                           rectangle{{10, 1, 9, 25}, false}, rectangle{{1, 10, 80, 9}, false}));
// clang-format on

TEST(ConsoleWriter, ControlCharacters) {
  screen s;
  s.window(11, 5, 30, 10);
  s.cputs("abc\a");
  EXPECT_EQ(s.take_bells(), 1);
  EXPECT_EQ(s.cursor_col(), 14);
  s.cputs("\b\bX");  // back two, overwrite the b
  EXPECT_EQ(text(s, 5, 11, 13), "aXc");
  s.cputs("\b\b\b\b\b");  // stops at the window's left edge
  EXPECT_EQ(s.cursor_col(), 11);
  s.cputs("\n");  // down, same column
  EXPECT_EQ(s.cursor_col(), 11);
  EXPECT_EQ(s.cursor_row(), 6);
  s.cputs("12\n");
  EXPECT_EQ(s.cursor_col(), 13);
  EXPECT_EQ(s.cursor_row(), 7);
  s.cputs("\r\t");  // CR to the left edge; TAB is a character
  EXPECT_EQ(s.at(11, 7).ch, '\t');
  EXPECT_EQ(s.cursor_col(), 12);
  EXPECT_EQ(s.take_bells(), 0);
}

TEST(ConsoleWriter, WrapsAtTheWindowsRightEdgeAndScrollsItsContents) {
  screen s;
  s.cputs(std::string(80, '#'));  // row 1, outside the window
  s.window(5, 3, 9, 5);           // 5 columns, 3 rows
  s.cputs("AAAAABBBBBCCCCC");     // fills it; the cursor wraps below and scrolls
  EXPECT_EQ(text(s, 3, 5, 9), "BBBBB");
  EXPECT_EQ(text(s, 4, 5, 9), "CCCCC");
  EXPECT_EQ(text(s, 5, 5, 9), "     ");
  EXPECT_EQ(s.cursor_col(), 5);
  EXPECT_EQ(s.cursor_row(), 5);
  s.cputs("\n\nDD");
  EXPECT_EQ(text(s, 3, 5, 9), "     ");  // two more scrolls
  EXPECT_EQ(text(s, 5, 5, 9), "DD   ");
  EXPECT_EQ(text(s, 1), std::string(80, '#'));  // outside the window: untouched
  EXPECT_EQ(s.at(4, 3).ch, ' ');
  EXPECT_EQ(s.at(10, 3).ch, ' ');
}

TEST(ConsoleWriter, ScrolledInRowsTakeTheCurrentAttribute) {
  screen s;
  s.window(1, 1, 10, 2);
  s.textbackground(4);
  s.cputs("\n\n");
  EXPECT_EQ(s.at(1, 2).attr, 0x47);
  EXPECT_EQ(s.at(1, 1).attr, 0x07);
}

TEST(Teletype, WritesInTheCellsColoursAndBreaksLinesAcrossTheScreen) {
  screen s;
  s.textbackground(1);
  s.window(10, 10, 20, 12);
  s.clrscr();  // blue cells in the window
  s.window(1, 1, 80, 24);
  s.textbackground(0);
  s.gotoxy(9, 10);
  s.teletype("abc");  // a, b on grey; c on a blue cell
  EXPECT_EQ(s.at(9, 10), (cell{'a', 0x07}));
  EXPECT_EQ(s.at(10, 10), (cell{'b', 0x17}));
  s.teletype("\r\n");
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.cursor_row(), 11);
  s.gotoxy(79, 11);
  s.teletype("xyz");  // wraps to the next row at column 80
  EXPECT_EQ(s.at(80, 11).ch, 'y');
  EXPECT_EQ(s.at(1, 12).ch, 'z');
}

TEST(Teletype, ScrollsTheWholeScreenAtItsBottom) {
  screen s;
  s.cputs("top");
  s.window(1, 1, 80, 24);
  s.gotoxy(1, 24);
  s.teletype("\r\nlast\r\n");  // row 25, then past it
  EXPECT_EQ(text(s, 24, 1, 4), "last");
  EXPECT_EQ(text(s, 25, 1, 4), "    ");
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(text(s, 1, 1, 3), "   ");  // "top" scrolled off
}

TEST(Cprintf, PassesValuesAsData) {
  class console con;
  con.cprintf("Unrecognized parameter: %s", std::string("%d%s%%"));
  con.cprintf(" %d%c %%", 42, 'x');
  EXPECT_EQ(text(con.model(), 1, 1, 37), "Unrecognized parameter: %d%s%% 42x % ");
}

}  // namespace
}  // namespace quendrix::console
