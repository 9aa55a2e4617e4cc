/*
 * Finds the callers screen and its journal and turns what is found into report entries, use lines
 * and problems, writing nothing. The screen's look goes from its name to the file a link leads to,
 * then to its contents, and last to whether it could be replaced. The journal's look needs a
 * screen already located, because the journal's name and directory come from it. Both return early
 * once nothing further can be told, so later fields keep their defaults.
 */
#include "run/check_screen.h"

#include "platform/files.h"
#include "platform/privileges.h"
#include "run/messages.h"
#include "run/screen_step.h"
#include "tally/journal.h"

namespace quendrix::run::checking {

screen_look look_at_screen(const run_io& io, const board_paths& paths, const board_directory& ansi,
                           const std::string& name) {
  screen_look s;
  s.entry.what = "The screen";
  s.entry.dos_path = paths.afilepath + name;
  s.ansi_use = "a run makes each new screen and journal in it";
  // Both `where` and `problems` stay empty on this return, so an empty `problems` alone does not
  // mean that the screen was found.
  if (!ansi.dir) {
    s.entry.host_path = "none: its directory is not there to look in";
    s.entry.found = "not looked for";
    return s;
  }
  auto where = find_screen(io, paths, name, run_kind::normal);
  if (!where) {
    s.entry.host_path = "none";
    s.entry.found = "not looked for";
    s.problems.push_back(where.error().detail);
    // The directory itself is there, so whether a run may write in it is still worth telling when
    // the screen cannot be located.
    s.ansi_use = may(s.ansi_use, platform::may_write(*ansi.dir, ""));
    return s;
  }
  s.where = *where;
  s.entry.dos_path = where->dos_path;
  s.entry.host_path = where->real_host_path();
  // Named through a link, the screen is where the link leads, and its
  // new files are made there.
  const dos_split named = split_dos_path(paths.afilepath + name);
  // `where` is already the link's end, so the name as given is looked up again to see whether it
  // is a link. If this lookup fails, the report just leaves the link out.
  std::string through;
  if (auto first = locate(io.board(), named.directory, named.name, io.env)) {
    auto kind = first->dir.kind_of(first->name);
    if (kind && *kind == platform::entry_kind::link) through = "through the link " + first->real_host_path() + ", ";
  }
  // Real paths are compared, so a link to another file in the same directory still counts as in
  // the ANSI directory.
  const bool beside_in_ansi = where->dir.real_path() == ansi.dir->real_path();
  if (beside_in_ansi) {
    const bool writable = platform::may_write(*ansi.dir, "");
    s.ansi_use = may(s.ansi_use, writable);
    if (!writable) s.ansi_problem = "a run may not make new screens in the ANSI directory " + ansi.entry.dos_path;
  } else {
    s.ansi_use = "the screen lies elsewhere: a run makes its new files beside it";
  }

  const looked look = look_at_file(where->dir, where->name, platform::links::refuse);
  s.entry.found = through + look.found;
  if (look.missing) {
    s.missing = true;
    s.entry.use = "a reset makes it; a run that adds a caller replaces it";
    s.meets = "none of that name yet: a reset makes it";
    return s;
  }
  if (!look.readable) {
    s.problems.push_back(where->dos_path + ": " + look.found);
    return s;
  }
  auto f = where->dir.open_for_reading(where->name, platform::links::refuse);
  // Three outcomes: an error, from the opening or the reading; no row, for a file that is not a
  // callers screen; or a row, whose value is not used here. None of them ends the look, so one
  // check can report both bad contents and missing rights.
  auto next_row = f ? find_next_row(*f) : platform::result<std::optional<std::int64_t>>(f.error());
  if (!next_row) {
    s.meets = "cannot be read: " + next_row.error().reason;
    s.problems.push_back(where->dos_path + " cannot be read: " + next_row.error().reason);
  } else if (!*next_row) {
    s.meets = "not a Quendrix callers screen: no run writes into it";
    s.problems.push_back(where->dos_path +
                         " is not a Quendrix callers screen: check the name (a reset replaces no other file)");
  } else {
    s.meets = "a Quendrix callers screen: it ends as one does";
  }

  // As a run opens it, so that the answer is the run's own on every host.
  auto for_update = where->dir.open_for_update(where->name, platform::links::refuse);
  // In the ANSI directory this is true even when the directory is not writable: `ansi_problem`
  // already says so, and the same hindrance is not listed twice.
  const bool new_files_beside = beside_in_ansi || platform::may_write(where->dir, "");
  const auto owner = f ? platform::owner_of(*f) : platform::result<platform::owner>(f.error());
  const bool owner_given = owner && platform::may_give(*owner);
  // The first hindrance wins: opening, then the directory, then the owner. Each later test
  // requires the earlier ones to have passed, so a refused opening gives one reason and one
  // problem, whatever the owner is. An empty `why` means the run may replace the screen.
  std::string why = for_update ? std::string() : for_update.error().reason;
  if (for_update && !new_files_beside) why = "no new file may be made beside it";
  if (for_update && new_files_beside && !owner_given)
    why = "a new screen could not be given its owner, " + (owner ? owner->described() : owner.error().reason);
  s.entry.use = may("a run that adds a caller replaces it", why.empty(), why);
  if (!for_update) s.problems.push_back("a run may not write the screen " + where->dos_path + ": " + why);
  if (for_update && !new_files_beside)
    s.problems.push_back("a run may not make the new screen beside " + where->dos_path);
  if (for_update && new_files_beside && !owner_given)
    s.problems.push_back("a run could not give a new screen the owner of " + where->dos_path + ", " +
                         (owner ? owner->described() : owner.error().reason));
  return s;
}

journal_look look_at_journal(const board_file& screen, const std::optional<std::string>& tally_identity,
                             const std::string& screen_name) {
  journal_look j;
  const std::string name = tally::journal_name_for(screen.name);
  j.entry.what = "Its journal";
  j.entry.dos_path = split_dos_path(screen.dos_path).directory + name;
  j.entry.host_path = board_file{j.entry.dos_path, screen.dir, name}.real_host_path();
  const looked look = look_at_file(screen.dir, name, platform::links::refuse);
  j.entry.found = look.found;
  j.entry.use = "a run stopped in its change leaves one; the next run finishes it";
  if (look.missing) {
    j.meets = "none: no stopped run left a change to finish";
    return j;
  }
  // Stays empty when the file cannot be opened, read or understood; all three are reported alike.
  std::optional<tally::change> change;
  if (look.readable) {
    auto f = screen.dir.open_for_reading(name, platform::links::refuse);
    // One byte more than the longest journal is asked for, so that an overlong file is not cut to
    // a length that could pass for whole.
    auto read = f ? platform::read_at(*f, 0, tally::longest_journal + 1) : f.error();
    if (read) change = tally::change_from_journal(*read);
  }
  if (!change) {
    j.meets = "damaged, or not Quendrix's: every run stops at it";
    j.problem = j.entry.dos_path +
                " is no whole journal of Quendrix's, and every run stops at it: delete it (the screen may then lack "
                "its last caller)";
    return j;
  }
  // Without a tally identity there is nothing to compare, and any whole journal goes on to count
  // as pending.
  if (tally_identity && change->tally_identity != *tally_identity) {
    j.meets = "another tally's change, " + change->tally_identity + ": every run stops at it";
    j.problem = j.entry.dos_path + " belongs to another tally, " + change->tally_identity +
                ", and every run stops at it: delete it";
    return j;
  }
  j.pending = true;
  j.meets = "a stopped run's change, which the next run finishes first";
  j.problem = "a stopped run left its change in " + j.entry.dos_path +
              "; the next run finishes it first: run quendrix " + screen_name + ", then check again";
  return j;
}

}  // namespace quendrix::run::checking
