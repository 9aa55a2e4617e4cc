// A run's change to the tally and the callers screen, made as one. The
// journal goes first; once it has its name the change is decided, and the
// new screen is put in place, the tally rewritten and the journal removed.
// A run stopped anywhere in between leaves the journal, and the next run on
// the board finishes the change before it does anything else.
//
// A change to the tally alone needs no journal: its record is written in
// place with one call, which a stopped run has made whole or not at all.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "tally/journal.h"
#include "tally/store.h"

namespace quendrix::tally {

struct commit_failure {
  platform::failure why;
  // False: nothing changed. True: the journal holds the change, and the
  // next run finishes it.
  bool decided = false;
};

// `new_screen`, when the screen changes, is written whole, made durable
// (replacement::make_durable) and not yet in place; `c.screen` and
// `c.new_screen` name its target and it. It must be durable before it is
// called: the journal names it, and a journal on disk must never name a
// file whose bytes could still be lost. Interrupt signals wait from just
// before the journal takes its name to the end.
std::optional<commit_failure> commit_change(tally_file& tally, const std::string& journal, const change& c,
                                            platform::replacement* new_screen);

// Finishes the change that a stopped run left in the journal, if there is
// one. A journal that cannot be read whole is reported, never guessed at.
std::optional<platform::failure> finish_pending_change(tally_file& tally, const std::string& journal);

}  // namespace quendrix::tally
