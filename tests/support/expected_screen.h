// The callers screen's bytes as the tests expect them, written out piece by
// piece, independently of the program's writer.
#pragma once

#include <string>

namespace quendrix::testing::expected {

// The three credit texts this version writes.
inline const std::string credit_first = " Today's Callers - Quendrix v1.0 ";
inline const std::string credit_middle = " Quendrix Project ";
inline const std::string credit_last = " Telegard v2.7 ";

// The fresh screen of a reset run, pieces 1 to 14.
std::string fresh(const std::string& board_text);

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

}  // namespace quendrix::testing::expected
