#include "tally/commit.h"

#include "platform/directory_entries.h"
#include "platform/signals_held.h"

namespace quendrix::tally {

using platform::failure;

namespace {

// Every step may be done again: a screen already renamed is not there to
// rename, and the tally's bytes are the same each time.
std::optional<failure> apply(tally_file& tally, const std::string& journal, const change& c) {
  if (!c.screen.empty()) {
    if (auto why = platform::rename_durably_unless_done(c.new_screen, c.screen)) return why;
  }
  if (auto why = tally.overwrite(c.tally, c.exact_size)) return why;
  // Not flushed: should a crash bring the journal back, the next run does
  // the same change again, to the same end. Only the latest journal can
  // come back, as every journal's commit flushes its directory.
  return platform::remove_file(journal);
}

}  // namespace

std::optional<commit_failure> commit_change(tally_file& tally, const std::string& journal, const change& c,
                                            platform::replacement* new_screen) {
  if (new_screen == nullptr) {
    tally.keep();
    if (auto why = tally.overwrite_or_put_back(c.tally, c.exact_size)) return commit_failure{*why, false};
    return std::nullopt;
  }
  // Five flushes, each keeping a power cut from leaving the tally and the
  // screen half old and half new:
  //   1. the new screen's bytes before the journal that names it can be on
  //      disk; its caller has flushed them (commit.h), so not again here;
  //   2. the journal's bytes before its name, so that a journal on disk is
  //      always whole;
  //   3. its directory after the rename: the decision, on disk before
  //      either file is changed;
  //   4. the directory after the screen's rename, and
  //   5. the tally after its write, both on disk before the journal's
  //      removal can be (it is not flushed; see apply).
  // Not one may go: the disk may write what it was given in any order
  // between two flushes.
  auto written = platform::replacement::beside(journal);
  if (!written) return commit_failure{written.error(), false};
  if (auto why = written->write(journal_bytes(c))) return commit_failure{*why, false};

  const platform::signals_held whole_change;
  if (auto why = written->commit()) return commit_failure{*why, false};
  // Decided: from here the files are the journal's to change.
  new_screen->hand_over();
  tally.keep();
  if (auto why = apply(tally, journal, c)) return commit_failure{*why, true};
  return std::nullopt;
}

std::optional<failure> finish_pending_change(tally_file& tally, const std::string& journal) {
  const auto pending = platform::name_exists(journal);
  if (!pending) return pending.error();
  if (!*pending) return std::nullopt;
  auto f = platform::open_for_reading(journal);
  if (!f) return f.error();
  auto bytes = platform::read_whole(*f);
  if (!bytes) return bytes.error();
  const std::optional<change> c = change_from_journal(*bytes);
  if (!c) {
    return failure{journal, journal,
                   "not a whole journal of a Quendrix run; a stopped run's last change cannot be finished. "
                   "Remove it to go on (the last caller may then be missing from the screen)"};
  }
  const platform::signals_held whole_change;
  return apply(tally, journal, *c);
}

}  // namespace quendrix::tally
