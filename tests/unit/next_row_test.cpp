// Where the next caller row goes, found from the screen's own bytes.
#include "ansi/next_row.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/expected_screen.h"

namespace quendrix::ansi {
namespace {

namespace expected = testing::expected;

std::string after_rows(const std::string& fresh, int rows, const expected::totals_fields& last_totals) {
  std::string s = fresh.substr(0, fresh.size() - 611);
  for (int k = 1; k <= rows; ++k) {
    s += expected::row({k, "Caller", k, ' ', 0, 0, 0, 0, 0});
    if (k < rows) s += expected::tail({}).substr(0, 14);  // the lead-in the next tail would leave
  }
  return s + expected::tail(last_totals);
}

TEST(NextRow, InAFreshScreenIsThePlaceholdersLeftSide) {
  EXPECT_EQ(next_row_offset(expected::fresh("Board 555")), 772U);
  EXPECT_EQ(next_row_offset(expected::fresh("")), 772U);
}

TEST(NextRow, AfterRowsIsTheBottomBordersCorner) {
  const std::string fresh = expected::fresh("Board 555");
  for (int rows = 1; rows <= 4; ++rows) {
    const std::string screen = after_rows(fresh, rows, {1, 2, 3, 4, 5, 6, 7});
    ASSERT_EQ(screen.size(), 1383U + 128U * static_cast<unsigned>(rows));
    EXPECT_EQ(next_row_offset(screen), screen.size() - 611) << rows;
  }
}

// Once a total is wider than its field the tail is longer than 625 bytes and
// 611 bytes back would land inside the old totals line.
TEST(NextRow, AfterAWideTotalIsStillTheCorner) {
  const std::string fresh = expected::fresh("Board 555");
  for (const expected::totals_fields wide : {expected::totals_fields{100, 0, 0, 0, 0, 0, 0},
                                             expected::totals_fields{0, 0, 1000, 0, 0, 0, -10000},
                                             expected::totals_fields{120, 130, 1400, 150, -32768, 170, -32768}}) {
    const std::string screen = after_rows(fresh, 2, wide);
    const std::size_t corner = screen.size() - expected::tail(wide).size() + 14;
    EXPECT_EQ(next_row_offset(screen), corner);
    EXPECT_EQ(screen[corner], '\xD3');
  }
}

TEST(NextRow, WorksWhateverTheCreditTexts) {
  std::string fresh = expected::fresh("Board 555");
  std::string rows = after_rows(fresh, 1, {});
  const std::size_t corner = rows.size() - 611;  // the texts lie after it
  // Other words in the fields' fixed widths, 33 and 18 characters.
  for (std::string* s : {&fresh, &rows}) {
    const auto at = s->find(expected::credit_first);
    s->replace(at, expected::credit_first.size(), " An earlier version's notice  \x80\xFE ");
    const auto mid = s->find(expected::credit_middle);
    s->replace(mid, expected::credit_middle.size(), " Someone Else     ");
  }
  EXPECT_EQ(next_row_offset(fresh), 772U);
  EXPECT_EQ(next_row_offset(rows), corner);
}

// The test screens are made when a test runs: the expected pieces are
// themselves built from constants that may not be ready while the cases of
// a table are being made.
using make_screen = std::string (*)();

const std::string& fresh_board() {
  static const std::string screen = expected::fresh("Board 555");
  return screen;
}

const std::string& one_row() {
  static const std::string screen = after_rows(fresh_board(), 1, {});
  return screen;
}

struct refused {
  const char* what;
  make_screen screen;
};

class NextRowRefused : public ::testing::TestWithParam<refused> {};

TEST_P(NextRowRefused, HasNoPlaceInAFileThatIsNotACallersScreen) {
  EXPECT_EQ(next_row_offset(GetParam().screen()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NextRowRefused,
    ::testing::Values(
        refused{"empty", [] { return std::string(); }}, refused{"one byte", [] { return std::string("x"); }},
        refused{"shorter than 611 bytes", [] { return fresh_board().substr(fresh_board().size() - 610); }},
        refused{"the board's logon art",
                [] {
                  return "\x1b[2J\x1b[1;37mWelcome to the board!\r\n\xDB\xDB\xDB\r\n" + std::string(2000, '\xB0');
                }},
        refused{"a fresh screen cut short", [] { return fresh_board().substr(0, fresh_board().size() - 1); }},
        refused{"a fresh screen with more after it", [] { return fresh_board() + "\r\n"; }},
        refused{"a screen with rows cut short", [] { return one_row().substr(0, one_row().size() - 41); }},
        refused{"a screen with rows and more after it", [] { return one_row() + " "; }},
        refused{"a broken credit bar",
                [] {
                  std::string s = one_row();
                  s[s.find("\xB0\xB1\xB2\xDB")] = 'x';
                  return s;
                }},
        refused{"credit texts of other widths",
                [] {
                  std::string s = one_row();
                  s.replace(s.find(expected::credit_middle), expected::credit_middle.size(), " Someone ");
                  return s;
                }},
        refused{"a control byte in a credit text",
                [] {
                  std::string s = one_row();
                  s[s.find(expected::credit_last) + 3] = '\n';
                  return s;
                }},
        refused{"letters among the totals",
                [] {
                  std::string s = one_row();
                  s[s.find("HangUps:") + 10] = 'x';
                  return s;
                }},
        refused{"an escape inside the totals",
                [] {
                  std::string s = one_row();
                  s[s.find("Totals") + 3] = '\x1b';
                  return s;
                }}),
    testing::case_name());

// The refused cases are refused for what they break: the same files
// unbroken have a place.
TEST(NextRowRefused, TheUnbrokenFilesHaveAPlace) {
  EXPECT_EQ(fresh_board().size(), 1383U);
  EXPECT_EQ(next_row_offset(fresh_board()), 772U);
  EXPECT_EQ(next_row_offset(one_row()), one_row().size() - 611);
}

}  // namespace
}  // namespace quendrix::ansi
