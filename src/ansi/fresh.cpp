#include "ansi/fresh.h"

#include <algorithm>

#include "ansi/columns.h"
#include "ansi/pieces.h"
#include "ansi/screen_ends.h"

namespace quendrix::ansi {

std::string boardinfo(std::string_view bbsname, std::string_view bbsphone) {
  std::string line(bbsname.substr(0, longest_board_text));
  line += ' ';
  line += bbsphone;
  line.resize(std::min(line.size(), longest_board_text));
  return line;
}

std::string fresh_screen(std::string_view board) {
  // The head, then from the placeholder line on the end that the next-row
  // finder recognises.
  return written(head_pieces, head_line{board}) + written(fresh_end_pieces);
}

static_assert(size_of(head_pieces, totals_as::usual) + size_of(fresh_end_pieces, totals_as::usual) ==
              fresh_screen_size);

}  // namespace quendrix::ansi
