// The callers screen as a caller's terminal shows it: an 80-column CP437
// terminal that wraps after column 80 and has tab stops every eight columns.
#include <gtest/gtest.h>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/vterm_screen.h"

namespace quendrix::testing {
namespace {

// Palette indices: bright colours are 8 to 15.
constexpr int blue = 4;
constexpr int bright_cyan = 14;
// A bright colour is its dark one plus 8: yellow is 3, so this is 11.
constexpr int bright_yellow = 11;
constexpr int bright_green = 10;
constexpr int red = 1;
constexpr int yellow = 3;

// Screen rows of a callers screen drawn from the top: the file opens with a
// line break, so the list box starts on row 2.
constexpr int top_border = 2;
constexpr int board_line = 3;
constexpr int title_line = 5;
constexpr int shadow_line = 6;
constexpr int headings = 7;
constexpr int divider = 8;
// Caller k of the day is on row `first_row + k - 1`, and the list's bottom border follows
// directly: three callers fill rows 9 to 11 and the border is on row 12.
constexpr int first_row = 9;

// The expectations compare fixed cells, so a shift of one column fails them. Mind the argument
// order: `glyph`, `fg` and `bg` take the column first, `text` takes the row first.
class CallersTerminal : public ::testing::Test {
 protected:
  // Tall enough that a day of rows does not scroll off.
  emulated_terminal term{80, 60};

  // Call it after the last run of the board; the expectations only see what was fed here.
  void show() { term.feed_cp437(b.screen()); }

  // A box has its edges in columns 3 and 78, with columns 1 and 2 left blank. A line that ran over
  // into this row would show up there.
  void expect_box_line(int row, const std::string& left, const std::string& right) {
    EXPECT_EQ(term.glyph(3, row), left) << "row " << row << "\n" << term.dump();
    EXPECT_EQ(term.glyph(78, row), right) << "row " << row << "\n" << term.dump();
    EXPECT_EQ(term.text(row, 1, 2), "  ") << "row " << row;
  }

  // The bottom of the list box, the totals and the credit box, from `row`.
  void expect_tail_from(int row, const std::string& totals) {
    expect_box_line(row, "╙", "╜");
    EXPECT_EQ(term.fg(3, row), bright_cyan);
    EXPECT_EQ(term.bg(3, row), blue);
    EXPECT_EQ(term.text(row + 1, 5, 14), "Totals -->");
    // The end column follows from the length: 72 characters starting in column 5 end in column 76,
    // the last column of DL-K.
    EXPECT_EQ(term.text(row + 1, 5, 5 + static_cast<int>(totals.size()) - 1), totals) << term.dump();
    EXPECT_EQ(term.fg(5, row + 1), yellow);
    expect_box_line(row + 2, "╓", "╖");
    expect_box_line(row + 3, "║", "║");
    EXPECT_EQ(term.fg(3, row + 3), bright_green);
    EXPECT_EQ(term.bg(4, row + 3), red);
    EXPECT_EQ(term.text(row + 3, 4, 36), expected::credit_first);
    EXPECT_EQ(term.text(row + 3, 37, 40), "░▒▓█");
    EXPECT_EQ(term.text(row + 3, 41, 58), expected::credit_middle);
    // Columns 59 to 62, between the last two pieces of the credit, are not compared.
    EXPECT_EQ(term.text(row + 3, 63, 77), expected::credit_last);
    expect_box_line(row + 4, "╙", "╜");
  }

  void expect_header() {
    expect_box_line(top_border, "╓", "╖");
    EXPECT_EQ(term.fg(3, top_border), bright_cyan);
    EXPECT_EQ(term.bg(3, top_border), blue);
    expect_box_line(board_line, "║", "║");
    EXPECT_EQ(term.text(board_line, 5, 31), expected::test_board_line);
    EXPECT_EQ(term.fg(5, board_line), bright_yellow);
    EXPECT_EQ(term.text(title_line, 33, 48), " Quendrix v1.0 ▄");
    // The shadow lies one row down and one column right of the title, which starts in column 33.
    EXPECT_EQ(term.text(shadow_line, 34, 48), "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀");
    expect_box_line(shadow_line, "║", "║");  // its TABs reach column 73
    EXPECT_EQ(term.text(headings, 6, 9), "User");
    EXPECT_EQ(term.text(headings, 11, 19), "User Name");
    EXPECT_EQ(term.text(headings, 43, 47), "Call#");
    EXPECT_EQ(term.text(headings, 49, 51), "Hup");
    EXPECT_EQ(term.text(headings, 53, 57), "Posts");
    EXPECT_EQ(term.text(headings, 59, 60), "UL");
    EXPECT_EQ(term.text(headings, 63, 66), "UL-K");
    EXPECT_EQ(term.text(headings, 69, 70), "DL");
    EXPECT_EQ(term.text(headings, 73, 76), "DL-K");
    expect_box_line(divider, "║", "║");
    EXPECT_EQ(term.glyph(4, divider), "─");
  }

  // Every value is given at its full field width, blanks included, because the cells are compared
  // exactly: 4 characters for the number, 31 for the name, 5 for the K fields, 1 for the hang-up
  // mark and 2 for the others.
  struct shown_row {
    std::string number, name, calls, hup, posts, ul, ulk, dl, dlk;
  };

  // Each value under its heading.
  void expect_row(int row, const shown_row& r) {
    expect_box_line(row, "║", "║");
    EXPECT_EQ(term.text(row, 4, 9), " #" + r.number) << term.dump();
    EXPECT_EQ(term.text(row, 11, 41), r.name);
    EXPECT_EQ(term.text(row, 45, 46), r.calls);
    EXPECT_EQ(term.text(row, 50, 50), r.hup);
    EXPECT_EQ(term.text(row, 55, 56), r.posts);
    EXPECT_EQ(term.text(row, 59, 60), r.ul);
    EXPECT_EQ(term.text(row, 62, 66), r.ulk);
    EXPECT_EQ(term.text(row, 69, 70), r.dl);
    EXPECT_EQ(term.text(row, 72, 76), r.dlk);
    EXPECT_EQ(term.fg(4, row), bright_cyan);
    EXPECT_EQ(term.bg(79, row), 0);  // the two columns after a row are on black
  }

  // Text already at or over the width comes back unchanged; without the comparison the unsigned
  // subtraction would wrap to a huge count.
  static std::string padded(const std::string& s, std::size_t width) {
    return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
  }

  board b;
};

TEST_F(CallersTerminal, AFreshScreen) {
  ASSERT_EQ(b.reset().exit_code, 0);
  show();
  expect_header();
  expect_box_line(first_row, "║", "║");
  EXPECT_EQ(term.text(first_row, 26, 56), "You are the first Caller Today!");
  EXPECT_EQ(term.fg(26, first_row), bright_yellow);
  // With no callers there is no totals line, so the credit box follows the border directly and
  // `expect_tail_from` does not fit here.
  EXPECT_EQ(term.text(first_row + 1, 3, 3), "╙");
  expect_box_line(first_row + 2, "╓", "╖");
  EXPECT_EQ(term.text(first_row + 3, 4, 36), expected::credit_first);
  expect_box_line(first_row + 4, "╙", "╜");
}

TEST_F(CallersTerminal, ADayOfCallers) {
  ASSERT_EQ(b.reset().exit_code, 0);
  // The status holds running counters and a row shows what changed since the previous call. They
  // are left at 1 and 230 afterwards, so the later callers show 0 downloads.
  b.status.downloads = 1;
  b.status.dk = 230;
  b.status.pubpost = 2;
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.status.newusers = 1;
  b.status.uploads = 3;
  b.status.uk = 512;
  b.logon("Amiga Annie", 1042);
  b.log(hung_up_line);
  ASSERT_EQ(b.normal().exit_code, 0);
  b.logon("Quiet One", 3);
  ASSERT_EQ(b.normal().exit_code, 0);
  show();
  expect_header();
  expect_row(first_row, {"  17", padded("Dark Rider", 31), " 1", " ", " 2", " 0", "    0", " 1", "  230"});
  expect_row(first_row + 1, {"1042", padded("Amiga Annie <new>", 31), " 2", "*", " 0", " 3", "  512", " 0", "    0"});
  expect_row(first_row + 2, {"   3", padded("Quiet One", 31), " 3", " ", " 0", " 0", "    0", " 0", "    0"});
  // The totals add up the rows. `newusers` stays 1 during the third call, which neither marks that
  // caller as new nor counts a second one.
  expect_tail_from(first_row + 3, "Totals -->  New Users:  1   HangUps:  1   Posts:   2   3   512   1   230");
}

TEST_F(CallersTerminal, AfterAWideTotalTheRowsStillLineUp) {
  ASSERT_EQ(b.reset().exit_code, 0);
  for (int k = 1; k <= 4; ++k) {
    // Each call raises the counter by 40, so every row shows 40 while the day's total reaches 160,
    // one digit more than its two-column field.
    b.status.downloads = static_cast<std::int16_t>(40 * k);  // 120 from the third call
    b.logon("Leech " + std::to_string(k), static_cast<std::int16_t>(k));
    ASSERT_EQ(b.normal().exit_code, 0);
  }
  show();
  expect_header();
  for (int k = 1; k <= 4; ++k) {
    expect_row(first_row + k - 1, {"   " + std::to_string(k), padded("Leech " + std::to_string(k), 31),
                                   " " + std::to_string(k), " ", " 0", " 0", "    0", "40", "    0"});
  }
  // The wide totals line pushes what follows one column right.
  expect_box_line(first_row + 4, "╙", "╜");
  EXPECT_EQ(term.text(first_row + 5, 5, 77),
            "Totals -->  New Users:  0   HangUps:  0   Posts:   0   0     0  160     0");
  // The corner is in column 4 instead of 3, so `expect_box_line` and `expect_tail_from` cannot be
  // used from here on.
  EXPECT_EQ(term.glyph(4, first_row + 6), "╓");
}

}  // namespace
}  // namespace quendrix::testing
