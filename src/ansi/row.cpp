#include "ansi/row.h"

#include "ansi/bytes.h"
#include "ansi/text.h"

namespace quendrix::ansi {

std::string caller_row(const row_values& row) {
  std::string s;
  s += side, s += frame_blue, s += " #", s += right_justified(row.cnumber, 4), s += ' ';
  s += left_justified(printable(row.lname), 31), s += spaces(3);
  s += right_justified(row.calls, 2), s += spaces(3), s += row.asterik, s += spaces(4);
  s += right_justified(row.did.posts, 2), s += spaces(2);
  s += right_justified(row.did.uploads, 2), s += ' ', s += right_justified(row.did.ulk, 5), s += spaces(2);
  s += right_justified(row.did.downloads, 2), s += ' ', s += right_justified(row.did.dlk, 5), s += ' ';
  s += frame_blue, s += side, s += row_end_cyan, s += spaces(2);
  return s;
}

}  // namespace quendrix::ansi
