// A run's change to the tally and a callers screen, made as one. The journal
// goes first, beside the screen; once it has its name the change is decided,
// and the new files are put in place, the tally rewritten and the journal
// removed. A run stopped anywhere in between leaves the journal, and the
// next run on that screen finishes the change before it does anything else.
//
// A change to the tally alone needs no journal: its record is written in
// place with one call, which a stopped run has made whole or not at all.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/failure.h"
#include "tally/journal.h"
#include "tally/store.h"

namespace quendrix::tally {

// Where a screen's change lies: the directory the screen really is in (a
// linked screen's is its target's), and its name there.
struct screen_place {
  platform::directory dir;
  std::string screen;
  [[nodiscard]] std::string journal() const { return journal_name_for(screen); }
};

// Which of the change's files a failure is about.
enum class change_part { tally, screen, journal };

struct commit_failure {
  platform::failure why;
  change_part part = change_part::tally;
  std::size_t file = 0;  // which of the change's files, for change_part::screen
  // False: nothing changed. True: the journal holds the change, and the
  // next run finishes it.
  bool decided = false;
};

// `c` names, in `c.files`, each of `new_files` in the same order, written
// whole and flushed but not yet in place, with its size and CRC-32. They
// must be durable before this is called: the journal names them, and a
// journal on disk must never name a file whose bytes could still be lost.
// Interrupt signals wait from just before the journal takes its name to the
// end. Without new files the tally alone changes, with no journal.
std::optional<commit_failure> commit_change(tally_file& tally, const screen_place& at, const change& c,
                                            std::span<platform::durable::new_file* const> new_files);

// What became of a change a stopped run left in the screen's journal.
struct pending_change {
  enum class outcome {
    none,      // there was no journal
    finished,  // done as decided
    dropped,   // its new screen is gone and the screen is the old one: it
               // never happened, and the journal went
  };
  outcome what = outcome::none;
  // For standard error: when dropped, or when finished without the plain
  // copy or yesterday's screen, whose name a directory took meanwhile.
  std::string note;
};

struct pending_failure {
  platform::failure why;
  change_part part = change_part::journal;
  // True: the journal is not one this run may finish (damaged, another
  // tally's, naming what it may not change); nothing was changed. False:
  // finishing it failed part way, and the next run tries again.
  bool refused = false;
};

// Finishes the change a stopped run left in the journal of `at`, if there
// is one. `tally_identity` is this board's, as commit_change records it.
platform::result<pending_change, pending_failure> finish_pending_change(tally_file& tally, const screen_place& at,
                                                                        const std::string& tally_identity);

}  // namespace quendrix::tally
