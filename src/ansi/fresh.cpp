#include "ansi/fresh.h"

#include <algorithm>

#include "ansi/bytes.h"
#include "ansi/pieces.h"
#include "ansi/screen_ends.h"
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
  // Lines 1 to 7 are written here alone; from the placeholder line on the
  // fresh screen is the end that the next-row finder recognises.
  // clang-format off
  return concat(
      // 1: erase, then the list box's top border
      crlf, erase_display, skip_two, frame_blue, top_border,
      // 2: board line
      crlf, skip_two, frame_blue, side, ' ', board_yellow, left_justified(printable(board), 70), ' ', frame_blue,
      spaces<2>, side,
      // 3: empty line
      crlf, skip_two, frame_blue, side, spaces<box_inner>, side,
      // 4: title, its colour sent before the skip
      crlf, frame_blue, skip_two, side, spaces<29>, title_magenta, title, shadow_black, lower_half, frame_blue,
      spaces<29>, side,
      // 5: the title's shadow; two TABs skip columns 59 to 72
      crlf, skip_two, frame_blue, side, spaces<30>, shadow_black, repeated<upper_half, 15>, frame_blue, spaces<10>,
      tab, tab, spaces<5>, side,
      // 6: column headings
      crlf, skip_two, frame_blue, side, heading_green, spaces<2>, "User User Name", spaces<23>,
      "Call# Hup Posts UL", spaces<2>, "UL-K", spaces<2>, "DL", spaces<2>, "DL-K", ' ', frame_blue, side,
      // 7: divider; its left side takes the colour in force
      crlf, skip_two, side, divider_magenta, repeated<horizontal, box_inner>, frame_blue, side,
      // 8 to 14: the placeholder line to the trailing spaces
      written(fresh_end_pieces));
  // clang-format on
}

}  // namespace quendrix::ansi
