// The callers screen's pieces, byte for byte against the expected screen
// that the test support writes out on its own.
#include <gtest/gtest.h>

#include <string>

#include "ansi/fresh.h"
#include "ansi/row.h"
#include "ansi/tail.h"
#include "ansi/text.h"
#include "support/case_name.h"
#include "support/expected_screen.h"

namespace quendrix::ansi {
namespace {

namespace expected = testing::expected;

// Made while the files' constants are made, before the tests run: what a
// table of cases at namespace scope sees of the expected screen.
const std::string fresh_made_early = expected::fresh("Board 555");

// C++ does not fix the order in which different source files build their namespace-scope objects.
// If expected::fresh leaned on a constant not built yet, the early copy would differ from one made
// now, and tables using it would hold wrong bytes.
TEST(ExpectedScreen, IsTheSameWhenMadeBeforeTheTestsRun) { EXPECT_EQ(fresh_made_early, expected::fresh("Board 555")); }

// The parameter is the board line itself, from empty up to 69 characters, the longest that
// boardinfo returns.
class FreshScreen : public ::testing::TestWithParam<std::string> {};

// The size is the same for every board line, so the offsets counted from either end hold whatever
// the board is called.
TEST_P(FreshScreen, IsTheFourteenPiecesIn1383Bytes) {
  const std::string board = GetParam();
  const std::string screen = fresh_screen(board);
  EXPECT_EQ(screen, expected::fresh(board));
  // ASSERT rather than EXPECT, because the lines below index by size. On a screen shorter than 611
  // bytes the unsigned subtraction would wrap and substr would throw.
  ASSERT_EQ(screen.size(), 1383U);
  // The next row replaces the placeholder from its left side.
  EXPECT_EQ(screen.substr(screen.size() - 611), expected::fresh_end());
  // 1383 - 611 = 772, so this is the first byte that the next row overwrites.
  EXPECT_EQ(screen[772], '\xBA');
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BoardLines, FreshScreen,
                         ::testing::Values("The Test Board 555-555-0100", " 555-555-0100", "",
                                           "100% Pure BBS 555-555-0199", std::string(69, 'B'),
                                           "\xC4\xCD Caf\x82 \xB3 555-555-0100"));
// clang-format on

struct board_text_case {
  // A row for boardinfo, which joins name and phone before it cuts.
  std::string name;
  std::string phone;
  std::string line;
};

// Strings of one repeated letter make the lengths easy to count.
class BoardLine : public ::testing::TestWithParam<board_text_case> {};

// The cut falls on the joined text, so a long name eats into the phone: 60 + 1 + 12 is 73, and the
// last four digits go. With 56 the sum is exactly 69 and all of it stays. An empty name still
// leaves its blank.
TEST_P(BoardLine, IsNameBlankPhoneCutTo69) { EXPECT_EQ(boardinfo(GetParam().name, GetParam().phone), GetParam().line); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, BoardLine,
    ::testing::Values(board_text_case{"Board", "555", "Board 555"}, board_text_case{"", "555", " 555"},
                      board_text_case{std::string(69, 'n'), "555", std::string(69, 'n')},
                      board_text_case{std::string(80, 'n'), "", std::string(69, 'n')},
                      board_text_case{std::string(60, 'n'), "555-555-0100", std::string(60, 'n') + " 555-555-"},
                      board_text_case{std::string(56, 'n'), "555-555-0100", std::string(56, 'n') + " 555-555-0100"}));
// clang-format on

TEST(FreshScreen, ControlBytesInTheBoardLineShowAsQuestionMarks) {
  // Six bytes change here: ESC, tab, CR, LF and DEL each become one ?, while the rest of the
  // escape sequence stays as ordinary text.
  const std::string screen = fresh_screen("Evil\x1b[2J\tBoard\r\n\x7F");
  EXPECT_EQ(screen, expected::fresh("Evil?[2J?Board???"));
  // Bytes are replaced one for one and not dropped, which keeps the length and so the offset of
  // the next row.
  EXPECT_EQ(screen.size(), 1383U);
}

TEST(Printable, OnlyControlBytesAndDelChange) {
  // Starts at byte 1, so byte b stands at index b - 1 in both strings.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = printable(all);
  for (int b = 1; b < 256; ++b) {
    // Compared as int, since a char above 127 can be negative and would then pass for a control
    // byte.
    const char want = (b < 32 || b == 127) ? '?' : static_cast<char>(b);
    EXPECT_EQ(shown[static_cast<std::size_t>(b - 1)], want) << b;
  }
}

// A row for caller_row: the values it gets, and the same values as the expected screen takes them.
struct row_case {
  const char* what;
  // Its name is left empty in the table; the test fills it in from the field below.
  row_values values;
  std::string name;
  expected::row_fields want;
};

// The widths in the table are minimums: a value too long for its field is printed whole and makes
// the row longer.
class CallerRow : public ::testing::TestWithParam<row_case> {};

// The percent row checks that a name is treated as data and not as a format string.
TEST_P(CallerRow, MatchesTheExpectedRow) {
  row_values v = GetParam().values;
  // The name comes from the parameter, which outlives the call to caller_row.
  v.lname = GetParam().name;
  const std::string row = caller_row(v);
  EXPECT_EQ(row, expected::row(GetParam().want));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, CallerRow,
    ::testing::Values(
        row_case{"typical", {17, {}, 3, ' ', {2, 0, 0, 1, 230}}, "Dark Rider",
                 {17, "Dark Rider", 3, ' ', 2, 0, 0, 1, 230}},
        row_case{"hung up, new", {42, {}, 12, '*', {0, 3, 512, 0, 0}}, "Amiga Annie <new>",
                 {42, "Amiga Annie <new>", 12, '*', 0, 3, 512, 0, 0}},
        row_case{"no activity", {1, {}, 1, ' ', {}}, "Sysop", {1, "Sysop", 1, ' ', 0, 0, 0, 0, 0}},
        row_case{"a 31-character name fills its field", {5, {}, 2, ' ', {}}, std::string(31, 'N'),
                 {5, std::string(31, 'N'), 2, ' ', 0, 0, 0, 0, 0}},
        row_case{"a 42-character name is printed whole", {5, {}, 2, ' ', {}}, std::string(36, 'N') + " <new>",
                 {5, std::string(36, 'N') + " <new>", 2, ' ', 0, 0, 0, 0, 0}},
        row_case{"wide values widen the row", {10000, {}, 100, ' ', {100, 100, -32768, 100, 32767}}, "Wide",
                 {10000, "Wide", 100, ' ', 100, 100, -32768, 100, 32767}},
        row_case{"negative values", {-1, {}, -5, ' ', {-1, -2, -3, -4, -5}}, "Neg",
                 {-1, "Neg", -5, ' ', -1, -2, -3, -4, -5}},
        row_case{"a percent sign is data", {3, {}, 4, ' ', {}}, "100%s %d %n", {3, "100%s %d %n", 4, ' ', 0, 0, 0, 0, 0}}),
    testing::case_name());
// clang-format on

TEST(CallerRow, Is114BytesWhenEverythingFits) {
  const std::string name = "Dark Rider";
  // The rewind below counts on this length.
  EXPECT_EQ(caller_row({17, name, 3, ' ', {2, 0, 0, 1, 230}}).size(), 114U);
}

TEST(CallerRow, ControlBytesInANameShowAsQuestionMarks) {
  // Five bytes follow "Red", hence five question marks there.
  const std::string name = "\x1b[31mRed\x07\x08\t\n\x7F";
  EXPECT_EQ(caller_row({1, name, 1, ' ', {}}), expected::row({1, "?[31mRed?????", 1, ' ', 0, 0, 0, 0, 0}));
}

// Uses the expected screen's own type as the parameter, so one row feeds both sides.
class Tail : public ::testing::TestWithParam<expected::totals_fields> {};

TEST_P(Tail, MatchesTheExpectedTail) {
  const auto& t = GetParam();
  // Filled by position, so the order must match day_totals. The table stays within 16 bits, so the
  // casts change no value.
  const day_totals totals{static_cast<std::int16_t>(t.newusers), static_cast<std::int16_t>(t.hangups),
                          static_cast<std::int16_t>(t.posts),    static_cast<std::int16_t>(t.uploads),
                          static_cast<std::int16_t>(t.uk),       static_cast<std::int16_t>(t.downloads),
                          static_cast<std::int16_t>(t.dk)};
  EXPECT_EQ(tail(totals), expected::tail(t));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Totals, Tail,
                         ::testing::Values(expected::totals_fields{1, 1, 2, 3, 512, 1, 230},
                                           expected::totals_fields{0, 0, 0, 0, 0, 0, 0},
                                           expected::totals_fields{99, 99, 999, 99, 32767, 99, -9999},
                                           expected::totals_fields{100, 100, 1000, 100, -32768, 100, -10000}));
// clang-format on

TEST(Tail, Is625BytesWhenEveryTotalFits) {
  // The widest values that still fit; smaller ones are padded to the same length.
  EXPECT_EQ(tail({99, 99, 999, 99, 32767, 99, -9999}).size(), 625U);
  // A third digit in the first total pushes the tail past its usual size.
  EXPECT_GT(tail({100, 0, 0, 0, 0, 0, 0}).size(), 625U);
}

// The rewind that every screen is built around: 611 bytes before the
// end is the place for the next row, in a fresh screen and after a row.
TEST(Rewind, RowAndTailReplace611BytesAndGrowTheFileBy128) {
  const std::string fresh = fresh_screen("Board 555");
  const std::string name = "Caller";
  // 772 bytes kept + 114 of row + 625 of tail = 1511, which is 128 more than the fresh screen.
  std::string screen = fresh.substr(0, fresh.size() - 611) + caller_row({1, name, 1, ' ', {}}) + tail({});
  EXPECT_EQ(screen.size(), 1511U);
  EXPECT_EQ(screen.substr(0, 772), fresh.substr(0, 772));
  EXPECT_EQ(screen[screen.size() - 611], '\xD3');  // the bottom border's corner
  // The tail is 14 bytes longer than the cut, so its first 14 bytes stay and the second row starts
  // where the corner stood.
  screen = screen.substr(0, screen.size() - 611) + caller_row({2, name, 2, ' ', {}}) + tail({});
  EXPECT_EQ(screen.size(), 1639U);
  // Rows are counted from 1 here, so this is the second caller.
  EXPECT_EQ(expected::row_of(screen, 2), expected::row({2, "Caller", 2, ' ', 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quendrix::ansi
