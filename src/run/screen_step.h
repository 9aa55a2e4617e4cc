// The callers screen: found once (a linked screen in the directory it
// really lies in), the old one and where its next row goes, and the new one
// written beside it. Only the screen's end is ever read whole, and its rows
// are copied across in blocks, so memory stays the same for a screen of any
// length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "run/board.h"
#include "run/messages.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "run/tally_step.h"

namespace quendrix::run {

// The screen `name` (the command line's first argument) names in the ANSI
// directory, as the rest of the run works on it: a link is followed here,
// once, link by link through directory handles, and from then on the run
// works in the directory the screen really lies in, by the name it has
// there. A name of Quendrix's own files, a name that is a directory or
// leads nowhere, is refused. The file itself may not exist yet.
step<board_file> find_screen(const run_io& io, const board_paths& paths, const std::string& name, run_kind kind);

// The offset of the next row in an open screen, from its end alone;
// nothing when its end is not a callers screen's.
platform::result<std::optional<std::int64_t>> find_next_row(const platform::file& f);

struct old_screen {
  board_file where;
  platform::file file;
  std::int64_t next_row = 0;  // where the next caller row starts
};

// The screen a normal run adds to: it must be there, be ours to write and
// end like a callers screen. `name` is the command line's, for the advice.
step<old_screen> open_callers_screen(const board_file& where, std::string_view name);

// The screen a reset replaces: nothing when there is none yet; a file there
// must be ours to write and a callers screen, as a reset never destroys a
// file it did not write.
step<std::optional<old_screen>> reset_target(const board_file& where);

// On a new day, the screen of the day that ended, whole, to be kept beside
// the new one as NAME.YST by the same change: a sysop can show it from a
// menu as yesterday's callers. Where NAME.YST is something no file can be
// renamed over (a directory, a FIFO), yesterday's screen is not kept and
// the new day goes on all the same: `not_kept` says why, for standard
// error.
struct yesterday_kept {
  std::optional<new_part> part;
  std::string not_kept;
};
step<yesterday_kept> keep_as_yesterday(const old_screen& old);

// What the new screen starts with, up to where the new row goes: the old
// screen's first bytes, or a whole fresh screen's.
struct screen_start {
  const old_screen* old = nullptr;
  std::string_view fresh;
  std::size_t fresh_length = 0;
};

// The new screen beside `where`, flushed: the start, then `rest`. It takes
// the old screen's permission bits, owner and group when there is one.
step<new_part> write_new_screen(const board_file& where, const old_screen* old, const screen_start& start,
                                std::string_view rest, run_kind kind);

}  // namespace quendrix::run
