// The run's first and last steps on the tally: take it (locked), and commit
// the run's change to it and to the callers screen as one. In between, the
// change a stopped run left in the screen's journal is finished.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/durable.h"
#include "run/board.h"
#include "run/half_written.h"
#include "run/messages.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "tally/change_files.h"
#include "tally/commit.h"
#include "tally/quendrixdat.h"
#include "tally/store.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

struct held_tally {
  board_file where;
  tally::tally_file file;
  // Which tally this is, as a journal records it: the data directory's
  // real path and the tally's name.
  std::string identity;
};

// The tally's identity, as a journal records it.
std::string tally_identity(const board_file& tally);

// Normal runs need the tally a reset left; a reset makes it when it is not
// there yet.
step<held_tally> open_and_lock_tally(const run_io& io, const board_paths& paths, run_kind kind);

// A normal run's tally must hold what a reset gave it. An empty one is a
// first reset that never got as far as its change; asked once the change a
// stopped reset left pending is finished, which fills it.
std::optional<stop> check_reset_done(const held_tally& tally);

// STATUS.DAT from the board's directory (run/status_step.h). Read once more
// under the lock, so that the statistics a run stores are never older than
// those of the run before it. A STATUS.DAT shorter than its record is read
// again (run/half_written.h), then is as good as none.
step<telegard::systatrec> read_status(const run_io& io);

// Finishes the change a stopped run left in the screen's journal; says on
// standard error when one had to be dropped.
std::optional<stop> finish_pending(const run_io& io, held_tally& tally, const board_file& screen, run_kind kind);

// A new file of the change: written whole beside the one it replaces, with
// its size and CRC-32, to be put in place by the commit under `to`.
struct new_part {
  board_file where;  // the file it replaces, for messages
  platform::durable::new_file file;
  std::string to;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

// The new files of one change, at most one of each kind the table of what a
// change writes names (tally/change_files.h), renamed in the table's order.
class change_parts {
 public:
  void add(tally::change_file which, new_part part);
  [[nodiscard]] bool empty() const;
  std::vector<new_part*> in_rename_order();

 private:
  std::array<std::optional<new_part>, tally::change_files.size()> parts_;
};

// The tally's new record and the change's new files beside `screen` (none:
// the tally alone changes) as one change. A reset leaves the tally holding exactly the
// record.
std::optional<stop> commit(held_tally& tally, const board_file& screen, const tally::quendrixdat& record,
                           bool exact_size, std::span<new_part* const> parts);

}  // namespace quendrix::run
