// New files a stopped run left beside the screen. A run killed before its
// change was decided leaves the new file it was writing (QDXnnnnn.TMP)
// behind; no journal names it, so nothing would ever take it away. Each run
// of the board, under the tally's lock and once its screen's journal is
// finished, removes those beside its screen and says so.
#pragma once

#include "run/board.h"
#include "run/run_io.h"
#include "run/tally_step.h"

namespace quendrix::run {

// Removes each file beside `screen` that has the shape of a new file's
// name, is a plain file of the tally's owner, is named by no journal there
// (any screen's: boards that share the ANSI directory have journals of
// their own), and was last written long enough ago that no run at work
// can be writing it (another board's, whose lock this run does not hold).
// What cannot be told (a journal that cannot be read) keeps them all; a
// file that cannot be removed stays. Nothing here stops the run.
void clear_leftovers(const run_io& io, const held_tally& tally, const board_file& screen);

}  // namespace quendrix::run
