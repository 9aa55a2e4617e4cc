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

#include "ansi/plain_copy.h"
#include "platform/files.h"
#include "run/board.h"
#include "run/messages.h"
#include "run/run_io.h"
#include "run/stop.h"
#include "run/tally_step.h"
#include "tally/crc32.h"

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

// Where the screen's plain copy goes: NAME.MSG beside the screen in the
// directory the screen really lies in, named after it there (as NAME.YST
// is).
struct plain_copy_place {
  board_file where;
  bool there = false;  // Quendrix's plain copy is there now
};

// The plain copy the run keeps of `screen`. Nothing when it keeps none:
// the screen is itself named NAME.MSG, or what stands at NAME.MSG is no
// plain copy Quendrix wrote (the sysop's own file for callers without
// ANSI, a link, a directory), which is left alone and said on standard
// error.
step<std::optional<plain_copy_place>> find_plain_copy(const run_io& io, const board_file& screen, run_kind kind);

// The plain copy written beside a new screen from the new screen's bytes,
// as they are written. It is the screen's in other words, and takes the old
// screen's permission bits, owner and group, as the new screen does: so
// whoever may write the screen may write its plain copy.
class plain_copy_writer {
 public:
  static step<plain_copy_writer> start(const plain_copy_place& place, const platform::file* old_screen, run_kind kind);
  // More of the new screen's bytes.
  std::optional<stop> add(std::string_view screen_bytes);
  // The plain copy whole and flushed, to be put in place by the change.
  step<new_part> finish();

 private:
  explicit plain_copy_writer(new_part part) : part_(std::move(part)) {}
  std::optional<stop> write(const std::string& bytes);

  ansi::plain_copy copy_;
  new_part part_;
  tally::crc32 crc_;
  std::string out_;
};

// The plain copy of a screen that stays as it is, when its plain copy is
// missing: the first run on a screen an older version made, or after the
// plain copy was deleted.
step<new_part> plain_copy_of(const old_screen& screen, const plain_copy_place& place);

// What the new screen starts with, up to where the new row goes: the old
// screen's first bytes, or a whole fresh screen's.
struct screen_start {
  const old_screen* old = nullptr;
  std::string_view fresh;
  std::size_t fresh_length = 0;
};

// The new screen beside `where`, flushed: the start, then `rest`; and with
// `plain`, the plain copy made from its bytes as they are written. Both go
// into the change's parts. The screen takes the old screen's permission
// bits, owner and group when there is one.
std::optional<stop> write_new_screen(change_parts& into, const board_file& where, const old_screen* old,
                                     const screen_start& start, std::string_view rest, run_kind kind,
                                     const std::optional<plain_copy_place>& plain);

}  // namespace quendrix::run
