#include "support/expected_screen.h"

#include <cstdio>

namespace quendrix::testing::expected {

namespace {

const std::string ESC = "\x1b";
const std::string CRLF = "\r\n";
const std::string skip = ESC + "[2C";
const std::string cyan_blue = ESC + "[0;1;36;44m";
const std::string yellow_blue = ESC + "[0;1;33;44m";
const std::string cyan_magenta = ESC + "[0;1;36;45m";
const std::string black_blue = ESC + "[0;30;44m";
const std::string green_blue = ESC + "[0;1;32;44m";
const std::string magenta_blue = ESC + "[0;1;35;44m";
const std::string green_black = ESC + "[0;1;32;40m";
const std::string green_red = ESC + "[0;1;32;41m";
const std::string cyan_red = ESC + "[0;1;36;41m";
const std::string white_black = ESC + "[0;37;40m";
const std::string cyan_black = ESC + "[0;1;36;40m";
const std::string yellow_black = ESC + "[0;33;40m";

std::string times(unsigned char c, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(c)); }
std::string sp(int n) { return times(' ', n); }
std::string b(unsigned char c) { return std::string(1, static_cast<char>(c)); }

std::string fmt(const char* format, int value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string credit_bar_inside() {
  return green_red + credit_first + b(0xB0) + b(0xB1) + b(0xB2) + b(0xDB) + cyan_red + credit_middle + green_red +
         b(0xDB) + b(0xB2) + b(0xB1) + b(0xB0) + credit_last + green_black + b(0xBA);
}

std::string pieces_8_to_14_after_lead_in() {
  std::string s;
  s += b(0xBA) + sp(22) + yellow_blue + "You are the first Caller Today!" + sp(21) + cyan_blue + b(0xBA);  // 8
  s += CRLF + skip + cyan_blue + b(0xD3) + times(0xC4, 74) + b(0xBD);                                  // 9
  s += CRLF + skip + green_black + b(0xD6) + times(0xC4, 74) + b(0xB7);                                // 10
  s += white_black;                                                                                      // 11
  s += CRLF + skip + green_black + b(0xBA) + credit_bar_inside();                                        // 12
  s += CRLF + skip + b(0xD3) + times(0xC4, 74) + b(0xBD);                                                // 13
  s += CRLF + sp(87);                                                                                    // 14
  return s;
}

}  // namespace

std::string fresh(const std::string& board_text) {
  char board[128];
  std::snprintf(board, sizeof board, "%-70s", board_text.c_str());
  std::string s;
  s += CRLF + ESC + "[2J" + skip + cyan_blue + b(0xD6) + times(0xC4, 74) + b(0xB7);                     // 1
  s += CRLF + skip + cyan_blue + b(0xBA) + " " + yellow_blue + board + " " + cyan_blue + sp(2) + b(0xBA);  // 2
  s += CRLF + skip + cyan_blue + b(0xBA) + sp(74) + b(0xBA);                                             // 3
  s += CRLF + cyan_blue + skip + b(0xBA) + sp(29) + cyan_magenta + " Quendrix v1.0 " + black_blue + b(0xDC) +
       cyan_blue + sp(29) + b(0xBA);                                                                      // 4
  s += CRLF + skip + cyan_blue + b(0xBA) + sp(30) + black_blue + times(0xDF, 15) + cyan_blue + sp(10) + "\t\t" +
       sp(5) + b(0xBA);                                                                                   // 5
  s += CRLF + skip + cyan_blue + b(0xBA) + green_blue + sp(2) + "User User Name" + sp(23) + "Call# Hup Posts UL" +
       sp(2) + "UL-K" + sp(2) + "DL" + sp(2) + "DL-K" + " " + cyan_blue + b(0xBA);                       // 6
  s += CRLF + skip + b(0xBA) + magenta_blue + times(0xC4, 74) + cyan_blue + b(0xBA);                    // 7
  s += CRLF + skip + pieces_8_to_14_after_lead_in();                                                    // 8 to 14
  return s;
}

std::string fresh_end() { return pieces_8_to_14_after_lead_in(); }

std::string row(const row_fields& r) {
  char name[256];
  std::snprintf(name, sizeof name, "%-31s", r.name.c_str());
  return b(0xBA) + cyan_blue + " #" + fmt("%4d", r.number) + " " + name + sp(3) + fmt("%2d", r.calls) + sp(3) +
         std::string(1, r.hup) + sp(4) + fmt("%2d", r.posts) + sp(2) + fmt("%2d", r.uploads) + " " +
         fmt("%5d", r.ulk) + sp(2) + fmt("%2d", r.downloads) + " " + fmt("%5d", r.dlk) + " " + cyan_blue +
         b(0xBA) + cyan_black + sp(2);
}

std::string tail(const totals_fields& t) {
  std::string s;
  s += sp(2) + cyan_blue + b(0xD3) + times(0xC4, 74) + b(0xBD) + yellow_black + sp(2);  // T1
  s += sp(4) + "Totals -->" + sp(2) + "New Users:" + " " + fmt("%2d", t.newusers) + sp(3) + "HangUps:" + " " +
       fmt("%2d", t.hangups) + sp(3) + "Posts:" + " " + fmt("%3d", t.posts) + sp(2) + fmt("%2d", t.uploads) + " " +
       fmt("%5d", t.uk) + sp(2) + fmt("%2d", t.downloads) + " " + fmt("%5d", t.dk) + sp(4) + green_black;  // T2
  s += sp(2) + b(0xD6) + times(0xC4, 74) + b(0xB7) + sp(2);                                   // T3
  s += green_black + sp(2) + b(0xBA) + credit_bar_inside() + sp(2);                           // T4
  s += sp(2) + b(0xD3) + times(0xC4, 74) + b(0xBD) + sp(2);                                   // T5
  s += sp(80) + white_black;                                                                  // T6
  s += sp(41);                                                                                // T7
  return s;
}

}  // namespace quendrix::testing::expected
