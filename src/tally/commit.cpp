#include "tally/commit.h"

#include <algorithm>
#include <vector>

#include "platform/letters.h"
#include "platform/privileges.h"
#include "platform/signals_held.h"
#include "tally/change_files.h"
#include "tally/crc32.h"

namespace quendrix::tally {

using platform::failure;
namespace durable = platform::durable;

namespace {

constexpr std::size_t check_block = 64 * 1024;

// DOS names are one name in any case.
bool same_name(std::string_view a, std::string_view b) { return platform::same_ignoring_case(a, b); }

// The renames still to do, then the tally, then the journal let go. The
// renames, all in the one directory, are flushed together: the tally's
// rewrite must not reach the disk before the files it counts, and the
// journal's removal not before either; among themselves they may reach it
// in any order, as the journal finishes any of them that a crash undoes.
std::optional<commit_failure> apply(tally_file& tally, const screen_place& at, const std::string& journal,
                                    const change& c, const std::vector<bool>& to_rename, bool write_tally) {
  std::optional<std::size_t> renamed;
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    if (!to_rename[i]) continue;
    if (auto why = durable::rename(at.dir, c.files[i].from, c.files[i].to, durable::then_flush::no))
      return commit_failure{*why, change_part::screen, i, true};
    renamed = i;
  }
  if (renamed) {
    if (auto why = durable::flush(at.dir)) {
      const std::string shown = at.dir.path_of(c.files[*renamed].to);
      return commit_failure{failure{shown, shown, why->reason}, change_part::screen, *renamed, true};
    }
  }
  if (write_tally) {
    if (auto why = tally.overwrite(c.tally, c.exact_size)) return commit_failure{*why, change_part::tally, 0, true};
  }
  // Not flushed: should a crash bring the journal back, the next run finds
  // every rename done and the tally moved on, and only lets it go again.
  // Only the latest journal can come back, as every commit flushes its
  // directory.
  if (auto why = durable::remove(at.dir, journal, durable::then_flush::no))
    return commit_failure{*why, change_part::journal, 0, true};
  return std::nullopt;
}

// Who may have made a change's files: root, the user this run runs as, or
// the tally's owner. A journal or a new file of anyone else's was planted
// by someone who may write the screen's directory but perhaps not the
// tally, and is not finished on their word.
bool made_by_a_run(const platform::file& f, const platform::owner& tally_owner) {
  auto made_by = platform::owner_of(f);
  if (!made_by) return false;
  return made_by->uid == 0 || made_by->uid == platform::current_user().uid || made_by->uid == tally_owner.uid;
}

enum class new_file_state { whole, differs, planted };

// Whether the file `name` in the directory is exactly the new file `f`
// names: its size, then its CRC-32; one a run cannot have made is planted.
platform::result<new_file_state> holds(const platform::directory& dir, const std::string& name, const renamed_file& f,
                                       const platform::owner* tally_owner) {
  auto opened = dir.open_for_reading(name, platform::links::refuse);
  if (!opened) return opened.error();
  if (tally_owner != nullptr && !made_by_a_run(*opened, *tally_owner)) return new_file_state::planted;
  auto size = platform::size_of(*opened);
  if (!size) return size.error();
  if (static_cast<std::uint64_t>(*size) != f.size) return new_file_state::differs;
  crc32 crc;
  for (std::int64_t at = 0; at < *size;) {
    auto block = platform::read_at(*opened, at, check_block);
    if (!block) return block.error();
    if (block->empty()) return new_file_state::differs;
    crc.add(*block);
    at += static_cast<std::int64_t>(block->size());
  }
  return crc.value() == f.crc ? new_file_state::whole : new_file_state::differs;
}

pending_failure refused(const platform::directory& dir, const std::string& journal, std::string reason) {
  const std::string shown = dir.path_of(journal);
  return pending_failure{failure{shown, shown, std::move(reason)}, change_part::journal, true};
}

// The row of the table (tally/change_files.h) whose name beside the screen
// is `name`.
const change_file_row* row_named(std::string_view name, const std::string& screen, std::uint8_t version) {
  for (const change_file_row& row : change_files)
    if (row.since_journal <= version && same_name(name, change_file_name(row, screen))) return &row;
  return nullptr;
}

// The names a change of the screen may give its files, the screen's first:
// "neither A nor B", "none of A, B or C".
std::string names_for(const std::string& screen, std::uint8_t version) {
  std::vector<std::string> names{screen};
  for (const change_file_row& row : change_files)
    if (!row.is_the_change && row.since_journal <= version) names.push_back(change_file_name(row, screen));
  if (names.size() == 2) return "neither " + names[0] + " nor " + names[1];
  std::string listed = "none of " + names[0];
  for (std::size_t i = 1; i < names.size(); ++i) listed += (i + 1 == names.size() ? " or " : ", ") + names[i];
  return listed;
}

// The tally's first bytes as the journal's run read them: the version
// before read and wrote the first 29 alone, so its record before the change
// is those, whatever this version has kept after them since.
std::string as_its_run_read(const std::string& tally_now, std::uint8_t version) {
  return tally_now.substr(0, std::min(tally_now.size(), record_size_in(version)));
}

// What the journal names, checked against what its run may change: only
// new files of its own shape, renamed to the names the table gives the
// files of a change of the screen it is named after, for this board's
// tally, with whole records.
std::optional<std::string> what_it_may_not_do(const change& c, const screen_place& at,
                                              const std::string& tally_identity, const std::string& tally_now) {
  // A board moved or copied whole to another place has its tally under
  // another path, still as the change found it or left it.
  const std::string as_read = as_its_run_read(tally_now, c.version);
  const bool this_tally = c.tally_identity == tally_identity || as_read == c.tally_before || as_read == c.tally;
  if (!this_tally)
    return "it belongs to the tally " + c.tally_identity + ", not to this board's " + tally_identity +
           ", which it did not change: it is another board's, whose screen has this one's name (give each board a "
           "screen of its own name), or the board was moved after it and has had runs since (delete it; the "
           "last caller may then be missing from the screen)";
  const std::size_t record = record_size_in(c.version);
  if (c.tally.size() != record || c.tally_before.size() > record)
    return std::string("its tally records are not Quendrix's");
  bool changes_enough = false;
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    const renamed_file& f = c.files[i];
    if (!durable::is_new_file_name(f.from))
      return "it names " + f.from + " as a new file, which is no file of Quendrix's";
    const change_file_row* row = row_named(f.to, at.screen, c.version);
    if (row == nullptr) return "it renames a file to " + f.to + ", which is " + names_for(at.screen, c.version);
    for (std::size_t j = 0; j < i; ++j)
      if (same_name(c.files[j].from, f.from) || same_name(c.files[j].to, f.to))
        return "it names " + f.from + " or " + f.to + " twice";
    changes_enough = changes_enough || row->may_change_alone;
  }
  if (!changes_enough) return "it does not change " + at.screen;
  return std::nullopt;
}

}  // namespace

std::optional<commit_failure> commit_change(tally_file& tally, const screen_place& at, const change& c,
                                            std::span<durable::new_file* const> new_files) {
  if (new_files.empty()) {
    tally.keep();
    if (auto why = tally.overwrite_or_put_back(c.tally, c.exact_size))
      return commit_failure{*why, change_part::tally, 0, false};
    return std::nullopt;
  }
  // The flushes, each keeping a power cut from leaving the tally, the screen
  // and its plain copy part old and part new:
  //   1. the new files' bytes before the journal that names them can be on
  //      disk; their writer has flushed them (commit.h), so not again here;
  //   2. the journal's bytes before its name, so that a journal on disk is
  //      always whole;
  //   3. its directory after the rename: the decision, on disk before any
  //      file is changed;
  //   4. the directory after the new files' renames, and
  //   5. the tally after its write, both on disk before the journal's
  //      removal can be (it is not flushed; see apply).
  // Not one may go: the disk may write what it was given in any order
  // between two flushes.
  const std::string journal = at.journal();
  // A journal the next run could not read would keep the change from ever
  // being finished: refused while nothing has changed.
  const std::optional<std::string> bytes = journal_bytes(c);
  if (!bytes) {
    const std::string shown = at.dir.path_of(journal);
    return commit_failure{
        failure{shown, shown,
                "its journal would be longer than the " + std::to_string(longest_journal) +
                    " bytes a journal may hold, as the tally's path is " + std::to_string(c.tally_identity.size()) +
                    " bytes long; give the board a shorter path"},
        change_part::journal, 0, false};
  }
  auto written = durable::new_file::create(at.dir, nullptr);
  if (!written) return commit_failure{written.error(), change_part::journal, 0, false};
  if (auto why = written->write(*bytes)) return commit_failure{*why, change_part::journal, 0, false};
  if (auto why = written->flush()) return commit_failure{*why, change_part::journal, 0, false};

  const platform::signals_held whole_change;
  if (auto why = durable::rename(at.dir, written->name(), journal, durable::then_flush::no))
    return commit_failure{*why, change_part::journal, 0, false};
  // Decided, once the directory is on disk: from here the files are the
  // journal's to change. A failed flush leaves that unknown, so the change
  // stays with the journal, which the next run finishes.
  written->hand_over();
  for (durable::new_file* f : new_files) f->hand_over();
  tally.keep();
  if (auto why = durable::flush(at.dir)) {
    const std::string shown = at.dir.path_of(journal);
    return commit_failure{failure{shown, shown, why->reason}, change_part::journal, 0, true};
  }
  return apply(tally, at, journal, c, std::vector<bool>(c.files.size(), true), true);
}

platform::result<pending_change, pending_failure> finish_pending_change(tally_file& tally, const screen_place& at,
                                                                        const std::string& tally_identity) {
  const auto found = at.dir.find(at.journal());
  if (!found) return pending_failure{found.error(), change_part::journal, true};
  if (!*found) return pending_change{};
  const std::string& journal = **found;

  auto f = at.dir.open_for_reading(journal, platform::links::refuse);
  if (!f) return pending_failure{f.error(), change_part::journal, true};
  auto tally_owner = tally.owner();
  if (!tally_owner) return pending_failure{tally_owner.error(), change_part::tally, true};
  if (!made_by_a_run(*f, *tally_owner))
    return refused(at.dir, journal,
                   "no run of this board made it: it belongs to another user than root, this run's and the "
                   "tally's owner");
  auto bytes = platform::read_at(*f, 0, longest_journal + 1);
  if (!bytes) return pending_failure{bytes.error(), change_part::journal, true};
  const std::optional<change> c = change_from_journal(*bytes);
  if (!c) {
    return refused(at.dir, journal,
                   "not a whole journal of a Quendrix run; a stopped run's last change cannot be finished. "
                   "Remove it to go on (the last caller may then be missing from the screen)");
  }
  auto tally_now = tally.first_bytes();
  if (!tally_now) return pending_failure{tally_now.error(), change_part::tally, true};
  if (auto why = what_it_may_not_do(*c, at, tally_identity, *tally_now)) return refused(at.dir, journal, *why);

  // Which renames are still to do. A new file still there is renamed,
  // once it is seen to be the one the journal names; one that is gone has
  // been renamed if its target is now that file. Where the new screen is
  // gone and the screen is not it, the change never happened (the new
  // file was deleted): the screen and the tally are as they were.
  std::vector<bool> to_rename(c->files.size(), false);
  std::vector<std::size_t> not_renamed;  // new files whose names are taken by no file
  bool happened = true;
  for (std::size_t i = 0; i < c->files.size(); ++i) {
    const renamed_file& file = c->files[i];
    auto kind = at.dir.kind_of(file.from);
    if (!kind) return pending_failure{kind.error(), change_part::journal, true};
    if (*kind == platform::entry_kind::regular) {
      auto whole = holds(at.dir, file.from, file, &*tally_owner);
      if (!whole) return pending_failure{whole.error(), change_part::journal, true};
      if (*whole == new_file_state::planted)
        return refused(at.dir, journal, "its new file " + file.from + " was made by no run of this board");
      if (*whole == new_file_state::differs)
        return refused(at.dir, journal,
                       "its new file " + file.from + " is not the one it names (its size or CRC differ)");
      to_rename[i] = true;
      // A name other than the screen's that has become a directory (or a
      // device) since could never be renamed over, and every later run
      // would stop here: the plain copy and yesterday's screen are copies,
      // which a run goes without when their name is taken so, and the
      // change is finished without this one.
      const change_file_row* row = row_named(file.to, at.screen, c->version);
      if (row != nullptr && !row->is_the_change) {
        auto target = at.dir.kind_of(file.to);
        if (!target) return pending_failure{target.error(), change_part::journal, true};
        if (*target == platform::entry_kind::directory || *target == platform::entry_kind::other) {
          to_rename[i] = false;
          not_renamed.push_back(i);
        }
      }
      continue;
    }
    if (*kind != platform::entry_kind::missing)
      return refused(at.dir, journal, "its new file " + file.from + " is not a plain file");
    auto target = at.dir.kind_of(file.to);
    if (!target) return pending_failure{target.error(), change_part::journal, true};
    bool done = false;
    if (*target == platform::entry_kind::regular) {
      auto whole = holds(at.dir, file.to, file, nullptr);
      if (!whole) return pending_failure{whole.error(), change_part::journal, true};
      done = *whole == new_file_state::whole;
    }
    const change_file_row* row = row_named(file.to, at.screen, c->version);
    if (!done && row != nullptr && row->is_the_change) happened = false;
  }

  const platform::signals_held whole_change;
  if (!happened) {
    // Dropped: the new files go, these with the rest.
    for (const std::size_t i : not_renamed) to_rename[i] = true;
    not_renamed.clear();
  }
  std::string note;
  for (const std::size_t i : not_renamed) {
    const renamed_file& file = c->files[i];
    if (auto why = durable::remove(at.dir, file.from, durable::then_flush::no))
      return pending_failure{*why, change_part::journal, false};
    const change_file_row* row = row_named(file.to, at.screen, c->version);
    note += (note.empty() ? "" : "; ") + std::string("finished the change a stopped run left in ") +
            at.dir.path_of(journal) + " without " + std::string(row->what) + ": " + at.dir.path_of(file.to) +
            " is no longer a file";
  }
  if (!happened) {
    for (std::size_t i = 0; i < c->files.size(); ++i) {
      if (!to_rename[i]) continue;
      if (auto why = durable::remove(at.dir, c->files[i].from, durable::then_flush::no))
        return pending_failure{*why, change_part::journal, false};
    }
    if (auto why = durable::remove(at.dir, journal, durable::then_flush::no))
      return pending_failure{*why, change_part::journal, false};
    return pending_change{pending_change::outcome::dropped,
                          "dropped the change a stopped run left in " + at.dir.path_of(journal) + ": its new " +
                              at.screen + " is gone and " + at.screen + " is as it was, so the change never happened"};
  }

  // The tally is rewritten only from the state the journal started from:
  // one that has moved on since (another screen's run on this board) is
  // never put back.
  auto current = tally.first_bytes();
  if (!current) return pending_failure{current.error(), change_part::tally, false};
  const bool write_tally = as_its_run_read(*current, c->version) == c->tally_before;
  if (auto why = apply(tally, at, journal, *c, to_rename, write_tally))
    return pending_failure{why->why, why->part, false};
  return pending_change{pending_change::outcome::finished, note};
}

}  // namespace quendrix::tally
