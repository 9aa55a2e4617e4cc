// The run's first and last steps on the tally: take it (locked, with any
// change a stopped run left decided finished first) and commit the run's
// change to it and to the callers screen as one.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "run/board.h"
#include "run/half_written.h"
#include "run/stop.h"
#include "tally/quendrixdat.h"
#include "tally/store.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

struct held_tally {
  board_file where;
  board_file journal;
  tally::tally_file file;
};

enum class tally_use {
  normal_run,  // the tally must be there, as a reset left it
  reset,       // made when it is not there yet
};

step<held_tally> open_and_lock_tally(const board_paths& paths, tally_use use, const platform::environment& env);

// STATUS.DAT from the current directory. Read once more under the lock, so
// that the statistics a run stores are never older than those of the run
// before it. A STATUS.DAT shorter than its record is read again
// (run/half_written.h), then is as good as none.
step<telegard::systatrec> read_status(const platform::environment& env, const rereads& half_written);

// The new screen, when the screen changes: written whole beside the old
// one, to be put in its place by the commit.
struct new_screen {
  board_file where;
  platform::replacement file;
};

// The tally's new record and, when it changes, the new screen, as one
// change. A reset leaves the tally holding exactly the record.
std::optional<stop> commit(held_tally& tally, const tally::quendrixdat& record, bool exact_size, new_screen* screen);

}  // namespace quendrix::run
