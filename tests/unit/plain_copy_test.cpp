// The plain copy of a callers screen (NAME.MSG), byte for byte against the
// plain copy the test support writes out on its own, made from screens of
// every kind, and held to what Telegard's display of a file shows as it is.
#include "ansi/plain_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ansi/fresh.h"
#include "ansi/row.h"
#include "ansi/tail.h"
#include "support/case_name.h"
#include "support/expected_plain.h"
#include "support/expected_screen.h"

namespace quendrix::ansi {
namespace {

namespace expected = testing::expected;
namespace plain = testing::expected::plain;

// Every line at most 79 characters of printable 7-bit ASCII, ending CR LF;
// none empty, none that Telegard takes for a code: "&" at a line's start
// (a security level), "`#[" there (a boxed title), "@" and "^" anywhere.
::testing::AssertionResult shows_as_it_is(const std::string& copy) {
  if (!copy.empty() && !copy.ends_with("\r\n")) return ::testing::AssertionFailure() << "no line end at its end";
  std::size_t start = 0;
  while (start < copy.size()) {
    const std::size_t end = copy.find("\r\n", start);
    if (end == std::string::npos) return ::testing::AssertionFailure() << "a line without CR LF at " << start;
    const std::string line = copy.substr(start, end - start);
    if (line.empty() || line.size() > 79) return ::testing::AssertionFailure() << "a line of " << line.size();
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte > 126 || c == '@' || c == '^' || c == '&')
        return ::testing::AssertionFailure() << "byte " << int{byte} << " in \"" << line << "\"";
    }
    if (line.starts_with("`#[")) return ::testing::AssertionFailure() << "a boxed title: " << line;
    start = end + 2;
  }
  return ::testing::AssertionSuccess();
}

struct board_case {
  std::string board;  // as the screen shows it
  std::string shown;  // as its plain copy does
};

class PlainOfAFreshScreen : public ::testing::TestWithParam<board_case> {};

TEST_P(PlainOfAFreshScreen, IsItsHeadPlaceholderAndCreditBox) {
  const std::string copy = plain_copy_of(fresh_screen(GetParam().board));
  EXPECT_EQ(copy, plain::fresh(GetParam().shown));
  EXPECT_TRUE(shows_as_it_is(copy));
}

INSTANTIATE_TEST_SUITE_P(BoardLines, PlainOfAFreshScreen,
                         ::testing::Values(board_case{"The Test Board 555-555-0100", "The Test Board 555-555-0100"},
                                           board_case{"", ""}, board_case{std::string(69, 'B'), std::string(69, 'B')},
                                           board_case{"Sysop@Home ^Cool^ & Co 555", "Sysop?Home ?Cool? ? Co 555"},
                                           board_case{"Caf\x82 \xB3 555\x1b[2J", "Caf? ? 555?[2J"}));

// A day of callers, its rows under the same headings as on the screen.
TEST(PlainCopy, OfADayHasEachCallerOnALineUnderTheHeadings) {
  const std::vector<expected::row_fields> rows = {{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0},
                                                  {3, "Night Owl <new>", 2, ' ', 1, 2, 150, 1, 30},
                                                  {1, "The SysOp", 2, ' ', 12, 0, 0, 99, 32767},
                                                  {-1, "", 99, '*', 0, 0, 0, 0, 0}};
  const expected::totals_fields totals{1, 2, 13, 2, 150, 100, 32767};
  const std::string copy = plain_copy_of(expected::day(rows, totals));
  EXPECT_EQ(copy, plain::day(rows, totals));
  EXPECT_TRUE(shows_as_it_is(copy));
}

// The screen's bytes come in blocks of any size: the copy is the same.
TEST(PlainCopy, IsTheSameInBlocksOfAnySize) {
  const std::string screen = expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0},
                                            {3, "A Name Longer Than Its Thirty-One Columns", 2, ' ', 1, 2, 3, 4, 5}},
                                           {1, 2, 3, 4, 5, 6, 7});
  const std::string whole = plain_copy_of(screen);
  for (const std::size_t block : {1U, 2U, 3U, 7U, 64U, 113U, 1000U}) {
    plain_copy copy;
    std::string out;
    for (std::size_t at = 0; at < screen.size(); at += block) copy.add(screen.substr(at, block), out);
    copy.finish(out);
    EXPECT_EQ(out, whole) << "in blocks of " << block;
  }
}

// What a name shows of itself, as the screen writes it: its control bytes
// are "?" there already, and the plain copy shows "?" for what Telegard
// would take as a code and for bytes from 128 up.
TEST(PlainCopy, ShowsANamesCodesAndGraphicsAsQuestionMarks) {
  const std::string screen =
      fresh_screen("B").substr(0, 772) + caller_row({7, "@1 ^C &0010 Caf\x82\x1b[2J #1", 1, ' ', {}}) + tail({});
  EXPECT_EQ(plain_copy_of(screen), plain::day({{7, "?1 ?C ?0010 Caf??[2J #1", 1, ' ', 0, 0, 0, 0, 0}}, {}, "B"));
}

// A row wider than 79 columns: the name takes the columns left, and goes on
// below in the name's column; the numbers stay on the caller's line.
TEST(PlainCopy, BreaksALongNameOntoLinesOfItsOwn) {
  const std::string name = "A Name That Is Much Longer Than Thirty-One Characters <new>";
  const std::string screen =
      fresh_screen("B").substr(0, 772) + caller_row({1234, name, 7, '*', {0, 0, 0, 0, 0}}) + tail({});
  const std::string rows = plain_copy_of(screen).substr(plain::head("B").size());
  EXPECT_EQ(rows.substr(0, rows.find("  +")),
            "  |  1234 A Name That Is Much Longer Than     7   *     0   0     0   0     0 |\r\n"
            "  |       Thirty-One Characters <new>                                        |\r\n");
}

TEST(PlainCopy, OfAScreenOfTheWidestValuesKeepsToItsColumns) {
  const std::int16_t w = -32768;
  const std::string screen =
      fresh_screen("B").substr(0, 772) + caller_row({w, "Wide", w, '*', {w, w, w, w, w}}) + tail({w, w, w, w, w, w, w});
  const std::string copy = plain_copy_of(screen);
  EXPECT_TRUE(shows_as_it_is(copy));
  const std::string rest = copy.substr(plain::head("B").size());
  EXPECT_EQ(rest,
            "  |  -32768 Wide           -32768   *    -32768  -32768 -32768  -32768 -32768 |\r\n"
            "  +--------------------------------------------------------------------------+\r\n"
            "    Totals -->  New Users: -32768   HangUps: -32768   Posts: -32768  -32768\r\n"
            "    -32768  -32768 -32768\r\n" +
                plain::credit_box());
}

// A head the sysop drew anew is shown as its text; the rows and the end
// are still read as the screen's.
TEST(PlainCopy, OfAScreenWithAHeadOfItsOwnShowsThatHeadAsText) {
  const std::string screen = std::string("\r\n\x1b[2J\x1b[1;33m\xC9\xCD\xCD\xBB My BBS @ Night\r\n\x1b[2C") +
                             caller_row({17, "Dark Rider", 1, ' ', {}}) + tail({});
  EXPECT_EQ(plain_copy_of(screen),
            " \r\n+--+ My BBS ? Night\r\n" + plain::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + plain::tail({}));
}

// Whatever the bytes, the copy is lines Telegard shows as they are.
TEST(PlainCopy, OfAnyBytesShowsAsItIs) {
  std::mt19937 random(26);
  const std::string screen = expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {});
  for (int i = 0; i < 2000; ++i) {
    std::string bytes = screen;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int c = 0; c < changes; ++c) bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
    if (i % 4 == 0) {
      bytes.resize(random() % 3000);
      for (char& b : bytes) b = static_cast<char>(random() % 256);
    }
    ASSERT_TRUE(shows_as_it_is(plain_copy_of(bytes))) << "case " << i;
  }
}

struct end_case {
  const char* what;
  std::string text;
  bool a_plain_copy;
};

void PrintTo(const end_case& c, std::ostream* os) { *os << c.what; }

class PlainCopyEnd : public ::testing::TestWithParam<end_case> {};

TEST_P(PlainCopyEnd, IsToldByItsCreditBox) { EXPECT_EQ(is_plain_copy_end(GetParam().text), GetParam().a_plain_copy); }

std::string reworded() {
  std::string copy = plain::fresh();
  const auto at = copy.find("Telegard v2.7");
  return copy.replace(at, 13, "Node 2 of 4!!");
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlainCopyEnd,
    ::testing::Values(end_case{"a fresh screen's", plain::fresh(), true},
                      end_case{"a day's", plain::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {}), true},
                      end_case{"one whose credit texts were reworded", reworded(), true},
                      end_case{"a sysop's own text", "Welcome, caller!\r\nWe have 3 nodes.\r\n", false},
                      end_case{"the screen itself", expected::fresh(), false},
                      end_case{"a plain copy with more after it", plain::fresh() + "PS\r\n", false},
                      end_case{"a plain copy without its last line end",
                               plain::fresh().substr(0, plain::fresh().size() - 2), false},
                      end_case{"an empty file", "", false}),
    testing::case_name());

}  // namespace
}  // namespace quendrix::ansi
