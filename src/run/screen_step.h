// The callers screen: the old one and where its next row goes, and the new
// one written beside it. Only the screen's end is ever read whole, and its
// rows are copied across in blocks, so memory stays the same for a screen
// of any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dospath.h"
#include "platform/files.h"
#include "run/board.h"
#include "run/stop.h"
#include "run/tally_step.h"

namespace quendrix::run {

struct old_screen {
  board_file where;
  platform::file file;
  std::int64_t next_row = 0;  // where the next caller row starts
};

// The screen a normal run adds to: it must be there, be ours to write and
// end like a callers screen. `name` is the command line's, for the advice.
step<old_screen> open_callers_screen(const std::string& dos_path, std::string_view name,
                                     const platform::environment& env);

// Where a reset's new screen goes: a missing file, or a callers screen to be
// replaced; a reset never destroys a file it did not write.
struct reset_screen {
  board_file where;
  bool exists = false;
};
step<reset_screen> reset_target(const std::string& dos_path, const platform::environment& env);

// What the new screen starts with, up to where the new row goes: the old
// screen's first bytes, or a whole fresh screen's.
struct screen_start {
  const old_screen* old = nullptr;
  std::string_view fresh;
  std::size_t fresh_length = 0;
};

// The new screen beside `where`: the start, then `rest`. `cannot_create`
// is the board's message for a screen that cannot be made at all.
step<new_screen> write_new_screen(const board_file& where, const screen_start& start, std::string_view rest,
                                  std::string_view cannot_create);

}  // namespace quendrix::run
