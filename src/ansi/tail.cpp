#include "ansi/tail.h"

#include "ansi/bytes.h"
#include "ansi/text.h"

namespace quendrix::ansi {

std::string tail(const day_totals& t) {
  std::string s;
  // T1: bottom border of the list box
  s += spaces(2), s += frame_blue, s += border(bottom_left, bottom_right), s += totals_yellow, s += spaces(2);
  // T2: totals line
  s += spaces(4), s += "Totals -->", s += spaces(2), s += "New Users:", s += ' ', s += right_justified(t.newusers, 2);
  s += spaces(3), s += "HangUps:", s += ' ', s += right_justified(t.hangups, 2);
  s += spaces(3), s += "Posts:", s += ' ', s += right_justified(t.posts, 3), s += spaces(2);
  s += right_justified(t.uploads, 2), s += ' ', s += right_justified(t.uk, 5), s += spaces(2);
  s += right_justified(t.downloads, 2), s += ' ', s += right_justified(t.dk, 5), s += spaces(4), s += credit_frame;
  // T3: top border of the credit box
  s += spaces(2), s += border(top_left, top_right), s += spaces(2);
  // T4: credit bar
  s += credit_frame, s += spaces(2), s += side, s += credit_bar(), s += spaces(2);
  // T5: bottom border of the credit box
  s += spaces(2), s += border(bottom_left, bottom_right), s += spaces(2);
  // T6: blank line, then normal colours
  s += spaces(80), s += normal;
  // T7: trailing spaces
  s += spaces(41);
  return s;
}

}  // namespace quendrix::ansi
