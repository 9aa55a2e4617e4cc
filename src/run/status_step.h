// STATUS.DAT, as every reader of it finds and reads it: a run, first for
// the board's paths and again under the tally's lock for the statistics it
// stores, and the runner at its start. Its name in any case, in the board's
// directory, as DOS finds it; opened by whom it belongs to
// (run/board_owner.h), so that a process started as root gives root up
// before a byte of it is read; read again while it is shorter than its
// record (run/half_written.h).
#pragma once

#include <optional>

#include "platform/directory.h"
#include "run/board.h"
#include "run/board_owner.h"
#include "run/half_written.h"
#include "run/stop.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

// The entry STATUS.DAT names in the board's directory: as on disk when one
// matches in any case, else as the board spells it.
platform::result<board_file> find_status(const platform::directory& board);

struct status_read {
  telegard::systatrec record;
  std::optional<taken_on> became;  // when this reading gave up root
};

step<status_read> read_board_status(const platform::directory& board, const rereads& r);

}  // namespace quendrix::run
