// Root only as long as needed. A run or a runner started as root works as
// the board's owner: the owner and group of STATUS.DAT as the board's
// directory holds it (a link's own, never those of what it leads to). So a
// user who may write the board's directories can lead a run to nothing
// that user, or the board's owner, could not reach, and the files it makes
// belong to the board. On a board root owns it stays root.
#pragma once

#include <optional>
#include <string>

#include "platform/directory.h"
#include "platform/privileges.h"

namespace quendrix::run {

struct board_owner {
  bool taken_on = false;  // false: it runs as it was started
  platform::owner who;    // whom it runs as now
  std::string problem;    // why it could not, when it could not
};

// Becomes the owner of the board in `board`, when the process runs as root
// and the board's STATUS.DAT is someone else's; before anything else of
// the board is read.
board_owner take_on_the_boards_owner(const platform::directory& board);

}  // namespace quendrix::run
