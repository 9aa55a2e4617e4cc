/*
 * Builds the expected bytes by joining colour sequences, box bytes, blanks and padded numbers, and
 * keeps no state between calls. A fresh screen is the head and the fresh end; a day's screen is
 * the same head, its rows and the tail. Order matters, since a part may start in the colour and
 * column the one before it left. Rows and the tail hold no line ends: each of their full lines is
 * 80 columns wide and relies on the terminal to wrap.
 */
#include "support/expected_screen.h"

#include <cstdio>

namespace quendrix::testing::expected {

namespace {

// constexpr, so that they are there before any file's constants are made.
constexpr std::string_view CRLF = "\r\n";
constexpr std::string_view clear = "\x1b[2J";
// Moves the cursor right without writing, so the margin is not painted; lead_in() writes two
// blanks there instead.
constexpr std::string_view skip = "\x1b[2C";
// Each colour starts with 0, which drops the attributes set before it; the 1 makes the foreground
// bright.
constexpr std::string_view cyan_blue = "\x1b[0;1;36;44m";
constexpr std::string_view yellow_blue = "\x1b[0;1;33;44m";
constexpr std::string_view cyan_magenta = "\x1b[0;1;36;45m";
constexpr std::string_view black_blue = "\x1b[0;30;44m";
constexpr std::string_view green_blue = "\x1b[0;1;32;44m";
constexpr std::string_view magenta_blue = "\x1b[0;1;35;44m";
constexpr std::string_view green_black = "\x1b[0;1;32;40m";
constexpr std::string_view green_red = "\x1b[0;1;32;41m";
constexpr std::string_view cyan_red = "\x1b[0;1;36;41m";
constexpr std::string_view white_black = "\x1b[0;37;40m";
constexpr std::string_view cyan_black = "\x1b[0;1;36;40m";
constexpr std::string_view yellow_black = "\x1b[0;33;40m";

// The pieces one after the other.
template <typename... Pieces>
std::string cat(const Pieces&... pieces) {
  // A char array is taken up to its zero byte, so the unused rest of a buffer stays out.
  std::string s;
  (s.append(std::string_view(pieces)), ...);
  return s;
}

std::string times(unsigned char c, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(c)); }
std::string sp(int n) { return times(' ', n); }
std::string b(unsigned char c) { return std::string(1, static_cast<char>(c)); }

// The format must take one int. Its width is a minimum: %2d pads 7 to two bytes but gives 100
// three, and the line grows by one.
std::string fmt(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The texts (33, 18 and 15) and eight shading bytes fill the 74 columns before the right border.
// Piece 13 and T5 rely on the green_black left set here.
std::string credit_bar_inside() {
  return cat(green_red, credit_first, b(0xB0), b(0xB1), b(0xB2), b(0xDB), cyan_red, credit_middle, green_red, b(0xDB),
             b(0xB2), b(0xB1), b(0xB0), credit_last, green_black, b(0xBA));
}

std::string pieces_1_to_7(std::string_view board_text) {
  char board[128];
  // The precision keeps the read inside the view, which need not end in a zero byte; the width
  // pads shorter text to 70.
  std::snprintf(board, sizeof board, "%-70.*s", static_cast<int>(board_text.size()), board_text.data());
  // The tabs in piece 5 depend on the column: counted from 0, the cursor stands at 58 before them,
  // goes to 64 and 72, and five blanks put the border at 77, in line with the others.
  return cat(CRLF, clear, skip, cyan_blue, b(0xD6), times(0xC4, 74), b(0xB7),                          // 1
             CRLF, skip, cyan_blue, b(0xBA), " ", yellow_blue, board, " ", cyan_blue, sp(2), b(0xBA),  // 2
             CRLF, skip, cyan_blue, b(0xBA), sp(74), b(0xBA),                                          // 3
             CRLF, cyan_blue, skip, b(0xBA), sp(29), cyan_magenta, " Quendrix v1.0 ", black_blue, b(0xDC), cyan_blue,
             sp(29), b(0xBA),  // 4
             CRLF, skip, cyan_blue, b(0xBA), sp(30), black_blue, times(0xDF, 15), cyan_blue, sp(10), "\t\t", sp(5),
             b(0xBA),  // 5
             CRLF, skip, cyan_blue, b(0xBA), green_blue, sp(2), "User User Name", sp(23), "Call# Hup Posts UL", sp(2),
             "UL-K", sp(2), "DL", sp(2), "DL-K", " ", cyan_blue, b(0xBA),             // 6
             CRLF, skip, b(0xBA), magenta_blue, times(0xC4, 74), cyan_blue, b(0xBA),  // 7
             CRLF, skip);                                                             // the lead-in of piece 8
}

std::string pieces_8_to_14_after_lead_in() {
  return cat(b(0xBA), sp(22), yellow_blue, "You are the first Caller Today!", sp(21), cyan_blue, b(0xBA),  // 8
             CRLF, skip, cyan_blue, b(0xD3), times(0xC4, 74), b(0xBD),                                     // 9
             CRLF, skip, green_black, b(0xD6), times(0xC4, 74), b(0xB7),                                   // 10
             white_black,                                                                                  // 11
             CRLF, skip, green_black, b(0xBA), credit_bar_inside(),                                        // 12
             CRLF, skip, b(0xD3), times(0xC4, 74), b(0xBD),                                                // 13
             CRLF, sp(87));                                                                                // 14
}

}  // namespace

std::string fresh(std::string_view board_text) { return head(board_text) + fresh_end(); }

std::string head(std::string_view board_text) { return pieces_1_to_7(board_text); }

std::string fresh_end() { return pieces_8_to_14_after_lead_in(); }

// The left border takes its colour from what stands before the row: the head and lead_in() both
// leave cyan_blue set.
std::string row(const row_fields& r) {
  char name[256];
  std::snprintf(name, sizeof name, "%-31s", r.name.c_str());
  return cat(b(0xBA), cyan_blue, " #", fmt("%4d", r.number), " ", name, sp(3), fmt("%2d", r.calls), sp(3),
             std::string(1, r.hup), sp(4), fmt("%2d", r.posts), sp(2), fmt("%2d", r.uploads), " ", fmt("%5d", r.ulk),
             sp(2), fmt("%2d", r.downloads), " ", fmt("%5d", r.dlk), " ", cyan_blue, b(0xBA), cyan_black, sp(2));
}

std::string lead_in() { return cat(sp(2), cyan_blue); }

// Starting with the lead-in lets an added row go in 14 bytes further on, 625 - 14 = 611 bytes
// before the end.
std::string tail(const totals_fields& t) {
  return cat(lead_in(), b(0xD3), times(0xC4, 74), b(0xBD), yellow_black, sp(2),  // T1
             sp(4), "Totals -->", sp(2), "New Users:", " ", fmt("%2d", t.newusers), sp(3), "HangUps:", " ",
             fmt("%2d", t.hangups), sp(3), "Posts:", " ", fmt("%3d", t.posts), sp(2), fmt("%2d", t.uploads), " ",
             fmt("%5d", t.uk), sp(2), fmt("%2d", t.downloads), " ", fmt("%5d", t.dk), sp(4), green_black,  // T2
             sp(2), b(0xD6), times(0xC4, 74), b(0xB7), sp(2),                                              // T3
             green_black, sp(2), b(0xBA), credit_bar_inside(), sp(2),                                      // T4
             sp(2), b(0xD3), times(0xC4, 74), b(0xBD), sp(2),                                              // T5
             sp(80), white_black,                                                                          // T6
             sp(41));                                                                                      // T7
}

std::string day(const std::vector<row_fields>& rows, const totals_fields& totals, std::string_view board_text) {
  std::string s = head(board_text);
  // The first row has no lead-in because the head already ends past the margin. Two rows give 772
  // + 114 + 14 + 114 + 625 = 1639 bytes, as screen_size(2) says.
  for (std::size_t k = 0; k < rows.size(); ++k) s += (k > 0 ? lead_in() : std::string()) + row(rows[k]);
  return s + tail(totals);
}

}  // namespace quendrix::testing::expected
