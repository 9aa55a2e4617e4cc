// The callers screen's bytes as the tests expect them, written out piece by
// piece, independently of the program's writer.
//
// Everything here is safe to use while other files' constants are being
// made: the texts are constexpr and the screens are built when asked for,
// so a table of cases at namespace scope can use them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::testing::expected {

// The three credit texts this version writes.
inline constexpr std::string_view credit_first = " Today's Callers - Quendrix v1.0 ";
inline constexpr std::string_view credit_middle = " Quendrix Project ";
inline constexpr std::string_view credit_last = " Telegard v2.7 ";

// The board line of the test board (support/board.h): its name, a blank and
// its phone.
inline constexpr std::string_view test_board_line = "The Test Board 555-555-0100";

// The fresh screen of a reset run, pieces 1 to 14 (1383 bytes).
std::string fresh(std::string_view board_text = test_board_line);

// A fresh screen up to the placeholder line's left side, where the first
// row goes (772 bytes): how every screen of a day begins.
std::string head(std::string_view board_text = test_board_line);

// The fresh screen's end from the placeholder line's left side (611 bytes).
std::string fresh_end();

struct row_fields {
  int number = 0;
  std::string name;
  int calls = 0;
  char hup = ' ';
  int posts = 0, uploads = 0, ulk = 0, downloads = 0, dlk = 0;
};
// A caller row (114 bytes when everything fits).
std::string row(const row_fields& r);

struct totals_fields {
  int newusers = 0, hangups = 0, posts = 0, uploads = 0, uk = 0, downloads = 0, dk = 0;
};
// The tail T1 to T7 (625 bytes when everything fits).
std::string tail(const totals_fields& t);

// The start of the tail that stays in front of the next row when a row is
// added (14 bytes).
std::string lead_in();

// The screen of a day: the head, the rows one under the other (each but the
// first after the lead-in the previous tail left), and the tail with the
// day's totals.
std::string day(const std::vector<row_fields>& rows, const totals_fields& totals = {},
                std::string_view board_text = test_board_line);

// Where the rows stand while every total fits its field: the first at byte
// 772, each 128 bytes (its lead-in and the row) after the one before it; a
// fresh screen is 1383 bytes and each row makes the screen 128 bytes longer.
// The next row goes 611 bytes before the end.
inline constexpr std::size_t row_size = 114;
inline constexpr std::size_t end_size = 611;
constexpr std::size_t row_at(int k) { return 772 + 128 * static_cast<std::size_t>(k - 1); }
constexpr std::size_t screen_size(int rows) { return 1383 + 128 * static_cast<std::size_t>(rows); }
// Row k of a screen (the first is 1).
inline std::string row_of(const std::string& screen, int k) { return screen.substr(row_at(k), row_size); }

}  // namespace quendrix::testing::expected
