#include "ansi/fresh.h"

#include "ansi/bytes.h"
#include "ansi/text.h"

namespace quendrix::ansi {

std::string boardinfo(std::string_view bbsname, std::string_view bbsphone) {
  std::string line(bbsname.substr(0, longest_board_text));
  line += ' ';
  line += bbsphone;
  line.resize(std::min(line.size(), longest_board_text));
  return line;
}

std::string fresh_screen(std::string_view board) {
  std::string s;
  // 1: erase, then the list box's top border
  s += crlf, s += erase_display, s += skip_two, s += frame_blue, s += border(top_left, top_right);
  // 2: board line
  s += crlf, s += skip_two, s += frame_blue, s += side, s += ' ', s += board_yellow;
  s += left_justified(printable(board), 70), s += ' ', s += frame_blue, s += spaces(2), s += side;
  // 3: empty line
  s += crlf, s += skip_two, s += frame_blue, s += side, s += spaces(box_inner), s += side;
  // 4: title, its colour sent before the skip
  s += crlf, s += frame_blue, s += skip_two, s += side, s += spaces(29), s += title_magenta, s += title;
  s += shadow_black, s += lower_half, s += frame_blue, s += spaces(29), s += side;
  // 5: the title's shadow; two TABs skip columns 59 to 72
  s += crlf, s += skip_two, s += frame_blue, s += side, s += spaces(30), s += shadow_black;
  s += repeat(upper_half, 15), s += frame_blue, s += spaces(10), s += tab, s += tab, s += spaces(5), s += side;
  // 6: column headings
  s += crlf, s += skip_two, s += frame_blue, s += side, s += heading_green, s += spaces(2);
  s += "User User Name", s += spaces(23), s += "Call# Hup Posts UL", s += spaces(2), s += "UL-K";
  s += spaces(2), s += "DL", s += spaces(2), s += "DL-K", s += ' ', s += frame_blue, s += side;
  // 7: divider; its left side takes the colour in force
  s += crlf, s += skip_two, s += side, s += divider_magenta, s += repeat(horizontal, box_inner);
  s += frame_blue, s += side;
  // 8: placeholder, where the first caller row will start
  s += crlf, s += skip_two, s += side, s += spaces(22), s += board_yellow, s += placeholder;
  s += spaces(21), s += frame_blue, s += side;
  // 9: the list box's bottom border
  s += crlf, s += skip_two, s += frame_blue, s += border(bottom_left, bottom_right);
  // 10: the credit box's top border
  s += crlf, s += skip_two, s += credit_frame, s += border(top_left, top_right);
  // 11: colour back to normal
  s += normal;
  // 12: credit bar
  s += crlf, s += skip_two, s += credit_frame, s += side, s += credit_bar();
  // 13: the credit box's bottom border
  s += crlf, s += skip_two, s += border(bottom_left, bottom_right);
  // 14: trailing spaces, wrapping onto the next line
  s += crlf, s += spaces(87);
  return s;
}

}  // namespace quendrix::ansi
