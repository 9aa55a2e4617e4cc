#include "ansi/row.h"

#include "ansi/bytes.h"
#include "ansi/pieces.h"
#include "ansi/text.h"

namespace quendrix::ansi {

std::string caller_row(const row_values& row) {
  const tally::caller_values& did = row.did;
  // clang-format off
  return concat(
      side, frame_blue, " #", right_justified(row.cnumber, 4), ' ',  // user number under "User"
      left_justified(printable(row.lname), 31), spaces<3>,            // name under "User Name"
      right_justified(row.calls, 2), spaces<3>,                       // under "Call#"
      row.hang_up_mark, spaces<4>,                                         // under "Hup"
      right_justified(did.posts, 2), spaces<2>,                       // under "Posts"
      right_justified(did.uploads, 2), ' ',                           // under "UL"
      right_justified(did.ulk, 5), spaces<2>,                         // under "UL-K"
      right_justified(did.downloads, 2), ' ',                         // under "DL"
      right_justified(did.dlk, 5), ' ',                               // under "DL-K"
      frame_blue, side, row_end_cyan, spaces<2>);                     // right side; 79 and 80 on black
  // clang-format on
}

}  // namespace quendrix::ansi
