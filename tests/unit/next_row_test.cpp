// Where the next caller row goes, found from the screen's own bytes.
#include "ansi/next_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "support/case_name.h"
#include "support/expected_screen.h"

namespace quendrix::ansi {
namespace {

namespace expected = testing::expected;

std::string after_rows(const std::string& fresh, int rows, const expected::totals_fields& last_totals) {
  std::string s = fresh.substr(0, fresh.size() - 611);
  for (int k = 1; k <= rows; ++k) {
    s += expected::row({k, "Caller", k, ' ', 0, 0, 0, 0, 0});
    if (k < rows) s += expected::lead_in();  // the lead-in the next tail would leave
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
  for (const expected::totals_fields wide :
       {expected::totals_fields{100, 0, 0, 0, 0, 0, 0}, expected::totals_fields{0, 0, 1000, 0, 0, 0, -10000},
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
    s->replace(at, expected::credit_first.size(), " A sysop's own notice         \x80\xFE ");
    const auto mid = s->find(expected::credit_middle);
    s->replace(mid, expected::credit_middle.size(), " Someone Else     ");
  }
  EXPECT_EQ(next_row_offset(fresh), 772U);
  EXPECT_EQ(next_row_offset(rows), corner);
}

// The test screens are made once, when a case first asks for them, and
// each case makes its own screen from them when it runs.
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
void PrintTo(const refused& c, std::ostream* os) { *os << c.what; }

class NextRowRefused : public ::testing::TestWithParam<refused> {};

TEST_P(NextRowRefused, HasNoPlaceInAFileThatIsNotACallersScreen) {
  EXPECT_EQ(next_row_offset(GetParam().screen()), std::nullopt);
}

// clang-format off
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
                }},
        refused{"a total wider than a 16-bit number prints",
                [] {
                  std::string s = one_row();
                  s.replace(s.find("Posts:") + 7, 3, "0000007");
                  return s;
                }},
        refused{"a screen with rows with a fresh screen cut short after it",
                [] { return one_row() + fresh_board().substr(0, fresh_board().size() - 1); }}),
    testing::case_name());
// clang-format on

// The refused cases are refused for what they break: the same files
// unbroken have a place.
TEST(NextRowRefused, TheUnbrokenFilesHaveAPlace) {
  EXPECT_EQ(fresh_board().size(), 1383U);
  EXPECT_EQ(next_row_offset(fresh_board()), 772U);
  EXPECT_EQ(next_row_offset(one_row()), one_row().size() - 611);
}

// The widest tail: every total printed as wide as a 16-bit number can be.
const expected::totals_fields widest{-32768, -32768, -32768, -32768, -32768, -32768, -32768};

TEST(NextRow, TheLongestEndIsATailOfWidestTotals) {
  EXPECT_EQ(expected::tail(widest).size(), longest_screen_end);
  const std::string screen = after_rows(fresh_board(), 2, widest);
  EXPECT_EQ(next_row_offset(screen), screen.size() - longest_screen_end + 14);
}

// Only the end of a file decides, so the last 64 KiB of a long screen are as
// good as the whole file. Whatever stands in front of an end, even the
// opening of a tail after rows or a whole other screen, moves the place by
// its length and changes nothing else.
struct screen_end_case {
  const char* what;
  make_screen screen;
  bool has_a_place;
};
void PrintTo(const screen_end_case& c, std::ostream* os) { *os << c.what; }

struct prefix_case {
  const char* what;
  make_screen bytes;
};
void PrintTo(const prefix_case& c, std::ostream* os) { *os << c.what; }

class NextRowEnd : public ::testing::TestWithParam<std::tuple<screen_end_case, prefix_case>> {};

TEST_P(NextRowEnd, DoesNotDependOnWhatStandsInFront) {
  const auto& [end, prefix] = GetParam();
  const std::string screen = end.screen();
  const std::string in_front = prefix.bytes();
  const std::optional<std::size_t> alone = next_row_offset(screen);
  ASSERT_EQ(alone.has_value(), end.has_a_place);
  const std::optional<std::size_t> behind = next_row_offset(in_front + screen);
  if (alone) {
    EXPECT_EQ(behind, *alone + in_front.size());
  } else {
    EXPECT_EQ(behind, std::nullopt);
  }
  // The last longest_screen_end bytes alone give the same place.
  const std::string whole = in_front + screen;
  ASSERT_GT(whole.size(), longest_screen_end);
  const std::size_t cut = whole.size() - longest_screen_end;
  const std::optional<std::size_t> from_end = next_row_offset(std::string_view(whole).substr(cut));
  EXPECT_EQ(from_end ? std::optional(*from_end + cut) : std::nullopt, behind);
}

std::string noise(std::size_t n) {
  std::string s;
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245U + 12345U;
    s += static_cast<char>(x >> 24);
  }
  return s;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ends, NextRowEnd,
    ::testing::Combine(
        ::testing::Values(
            screen_end_case{"fresh", [] { return fresh_board(); }, true},
            screen_end_case{"one row", [] { return one_row(); }, true},
            screen_end_case{"three rows", [] { return after_rows(fresh_board(), 3, {1, 2, 3, 4, 5, 6, 7}); }, true},
            screen_end_case{"widest totals", [] { return after_rows(fresh_board(), 2, widest); }, true},
            screen_end_case{"wide totals", [] { return after_rows(fresh_board(), 2, {120, 130, 1400, 150, 0, 0, 0}); },
                            true},
            screen_end_case{"fresh cut short", [] { return fresh_board().substr(0, fresh_board().size() - 1); },
                            false},
            screen_end_case{"rows cut short", [] { return one_row().substr(0, one_row().size() - 41); }, false},
            screen_end_case{"logon art",
                            [] { return "\x1b[2J\x1b[1;37mWelcome!\r\n" + std::string(800, '\xB0'); }, false}),
        ::testing::Values(prefix_case{"nothing", [] { return std::string(); }},
                          prefix_case{"64 KiB of letters", [] { return std::string(65536, 'x'); }},
                          prefix_case{"64 KiB of noise", [] { return noise(65536); }},
                          prefix_case{"a screen with rows", [] { return one_row(); }},
                          prefix_case{"a fresh screen", [] { return fresh_board(); }},
                          prefix_case{"the opening of a tail", [] { return one_row().substr(one_row().size() - 625, 100); }},
                          prefix_case{"a tail cut short", [] { return one_row().substr(one_row().size() - 625, 600); }})),
    [](const auto& info) {
      return testing::identifier(std::string(std::get<0>(info.param).what) + " after " +
                                 std::get<1>(info.param).what);
    });
// clang-format on

// Every byte of an end is read. Outside the totals and the credit texts
// the bytes are the same in every screen, and changing, dropping or adding
// any one of them leaves a file that is no callers screen. A credit text
// takes any other printable character but no control byte, and a total no
// letter, escape or line drawing.
struct damage_case {
  const char* what;
  make_screen screen;
  make_screen other_totals;  // the same screen with another character in every total's every column
  std::size_t end_size;      // from its lead-in
};
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.what; }

class EveryByteOfTheEnd : public ::testing::TestWithParam<damage_case> {};

enum class byte_kind { literal, credit, total };

std::vector<byte_kind> kinds_of(const std::string& screen, const std::string& other_totals, std::size_t from) {
  std::vector<byte_kind> kinds(screen.size(), byte_kind::literal);
  for (const std::string_view text : {expected::credit_first, expected::credit_middle, expected::credit_last}) {
    const std::size_t at = screen.find(text, from);
    EXPECT_NE(at, std::string::npos);
    for (std::size_t i = at; i < at + text.size(); ++i) kinds[i] = byte_kind::credit;
  }
  if (!other_totals.empty()) {
    EXPECT_EQ(other_totals.size(), screen.size());
    for (std::size_t i = from; i < screen.size(); ++i)
      if (screen[i] != other_totals[i]) kinds[i] = byte_kind::total;
    // The minus sign of two negative totals of the same width is the same.
    for (std::size_t i = from; i + 1 < screen.size(); ++i)
      if (screen[i] == '-' && kinds[i + 1] == byte_kind::total) kinds[i] = byte_kind::total;
  }
  return kinds;
}

TEST_P(EveryByteOfTheEnd, IsRead) {
  const std::string screen = GetParam().screen();
  const std::size_t from = screen.size() - GetParam().end_size;
  const std::optional<std::size_t> place = next_row_offset(screen);
  ASSERT_TRUE(place);
  const std::vector<byte_kind> kinds =
      kinds_of(screen, GetParam().other_totals ? GetParam().other_totals() : std::string(), from);
  ASSERT_EQ(std::count(kinds.begin(), kinds.end(), byte_kind::credit), 33 + 18 + 15);

  const auto literal = [&kinds](std::size_t i) { return i < kinds.size() && kinds[i] == byte_kind::literal; };
  for (std::size_t i = from; i < screen.size(); ++i) {
    const char was = screen[i];
    for (const char now : {static_cast<char>(was ^ 1), static_cast<char>(was ^ '\x80'), ' ', '0', '-', 'x', '\x1b',
                           '\r', '\x7f', '\xC4'}) {
      if (now == was) continue;
      std::string damaged = screen;
      damaged[i] = now;
      const auto c = static_cast<unsigned char>(now);
      const bool still_a_credit_text = kinds[i] == byte_kind::credit && c >= 32 && c != 127;
      if (kinds[i] == byte_kind::total && ((now >= '0' && now <= '9') || now == ' ' || now == '-')) continue;
      EXPECT_EQ(next_row_offset(damaged), still_a_credit_text ? place : std::nullopt)
          << "byte " << i - from << " of the end, " << static_cast<int>(c) << " for " << static_cast<int>(was & 0xFF);
    }
    // A byte dropped or added changes where everything after it stands; in
    // the lead-in in front of a row the row's own trailing spaces could
    // stand in for a dropped space, so only the bytes from the row's place on
    // are counted here.
    if (i < *place) continue;
    if (literal(i)) {
      EXPECT_EQ(next_row_offset(std::string(screen).erase(i, 1)), std::nullopt) << "byte " << i - from << " dropped";
    }
    if (literal(i) && literal(i - 1)) {
      for (const char added : {' ', '\xC4', was}) {
        EXPECT_EQ(next_row_offset(std::string(screen).insert(i, 1, added)), std::nullopt)
            << static_cast<int>(added & 0xFF) << " added before byte " << i - from;
      }
    }
  }
}

const expected::totals_fields every_digit{12, 34, 567, 89, 12345, 67, 23456};
const expected::totals_fields other_digits{23, 45, 678, 90, 23456, 78, 30567};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ends, EveryByteOfTheEnd,
    ::testing::Values(
        damage_case{"fresh", [] { return fresh_board(); }, nullptr, 617},
        damage_case{"after a row", [] { return after_rows(fresh_board(), 1, every_digit); },
                    [] { return after_rows(fresh_board(), 1, other_digits); }, 625},
        damage_case{"after rows with no activity", [] { return after_rows(fresh_board(), 2, {}); },
                    [] { return after_rows(fresh_board(), 2, every_digit); }, 625},
        damage_case{"after wide totals", [] { return after_rows(fresh_board(), 1, widest); },
                    [] { return after_rows(fresh_board(), 1, {-21579, -21579, -21579, -21579, -21579, -21579, -21579}); },
                    longest_screen_end}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::ansi
