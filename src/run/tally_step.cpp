/*
 * Takes the tally under its lock, settles what an earlier run left unfinished, and writes the new
 * change. A held_tally from open_and_lock_tally is passed through the other steps and carries the
 * open file, its location for messages and the identity written into journals. finish_pending has
 * to come before check_reset_done, because finishing a stopped reset may fill an empty tally. New
 * files are gathered in change_parts, whose pointers then go to commit. Each step that can fail
 * returns a stop with the board's message and the file concerned.
 */
#include "run/tally_step.h"

#include <vector>

#include "run/messages.h"
#include "run/status_step.h"

namespace quendrix::run {

namespace {

tally::screen_place place_of(const board_file& screen) { return tally::screen_place{screen.dir, screen.name}; }

// The screen's journal by the board's name for the place it lies in.
board_file journal_of(const board_file& screen) {
  // The directory part and the name are joined with nothing between them, so the directory part
  // has to bring its own separator.
  const std::string journal = tally::journal_name_for(screen.name);
  return board_file{split_dos_path(screen.dos_path).directory + journal, screen.dir, journal};
}

}  // namespace

// The slot comes from the table's position, so parts may be added in any order; a second part of
// the same kind replaces the first. Moving inside the loop relies on the table naming each kind
// once.
void change_parts::add(tally::change_file which, new_part part) {
  for (std::size_t i = 0; i < tally::change_files.size(); ++i)
    if (tally::change_files[i].which == which) parts_[i].emplace(std::move(part));
}

bool change_parts::empty() const {
  for (const auto& p : parts_)
    if (p) return false;
  return true;
}

// The pointers lead into this object's own slots: they hold only while it lives and stays where it
// is, and until add replaces that slot.
std::vector<new_part*> change_parts::in_rename_order() {
  std::vector<new_part*> in_order;
  for (auto& p : parts_)
    if (p) in_order.push_back(&*p);
  return in_order;
}

std::string tally_identity(const board_file& tally) { return tally.dir.real_path() + "/" + tally.name; }

step<held_tally> open_and_lock_tally(const run_io& io, const board_paths& paths, run_kind kind) {
  auto where = locate(io.board(), paths.gfilepath, tally_name, io.env);
  if (!where) return cannot(messages::no_tally, "cannot open", where.error());
  auto opened = kind == run_kind::reset ? tally::tally_file::open_or_create(where->dir, where->name)
                                        : tally::tally_file::open_existing(where->dir, where->name);
  if (!opened) return cannot(messages::no_tally, "cannot open", where->failed(opened.error()));
  held_tally held{*where, std::move(*opened), tally_identity(*where)};

  // lock() returns a value only on failure. The tally is handed out only after this succeeds, so a
  // held_tally from here is a locked one.
  if (auto why = held.file.lock()) return cannot(messages::tally_busy, "cannot lock", held.where.failed(*why));
  return held;
}

// Two different failures stop the run here: the size could not be learned, or it was learned and
// the file holds nothing.
std::optional<stop> check_reset_done(const held_tally& tally) {
  auto empty = tally.file.is_empty();
  if (!empty) return cannot(messages::no_tally, "cannot read", tally.where.failed(empty.error()));
  if (*empty) {
    return cannot(messages::no_tally, "cannot use",
                  tally.where.failed("it is empty: no reset run has finished on this board yet"));
  }
  return std::nullopt;
}

step<telegard::systatrec> read_status(const run_io& io) {
  if (!io.board_dir) return cannot(messages::no_status, "cannot open", io.board_dir.error());
  auto status = read_board_status(io.board(), io.half_written);
  if (!status) return status.error();
  // Only the record goes on from here; whether this reading gave up root is dropped.
  return status->record;
}

std::optional<stop> finish_pending(const run_io& io, held_tally& tally, const board_file& screen, run_kind kind) {
  const board_file journal = journal_of(screen);
  auto done = tally::finish_pending_change(tally.file, place_of(screen), tally.identity);
  if (done) {
    // A note can come with success: it is printed and the run carries on.
    if (!done->note.empty()) io.err.line(done->note);
    return std::nullopt;
  }
  const tally::pending_failure& failed = done.error();
  const std::string what = "cannot finish the change a stopped run left in";
  // A journal that is not one to finish is the screen's file that cannot
  // be used; one that stopped part way names the file whose step failed.
  const std::string_view message = failed.refused                             ? messages::screen_not_opened(kind)
                                   : failed.part == tally::change_part::tally ? messages::tally_not_written
                                                                              : messages::screen_not_written;
  // The path is compared as well, so the journal's board name is used only when the journal itself
  // is the file that failed. Failures on other files keep their own path, and the journal is named
  // in the phrase instead.
  if (failed.part == tally::change_part::journal && failed.why.host_path == journal.host_path())
    return cannot(message, what, journal.failed(failed.why));
  if (failed.part == tally::change_part::tally) return cannot(message, what, tally.where.failed(failed.why));
  return cannot(message, what + " " + journal.dos_path + ":", failed.why);
}

std::optional<stop> commit(held_tally& tally, const board_file& screen, const tally::quendrixdat& record,
                           bool exact_size, std::span<new_part* const> parts) {
  tally::change c;
  c.tally_identity = tally.identity;
  c.tally = tally::record_bytes(record);
  c.exact_size = exact_size;
  std::vector<platform::durable::new_file*> files;
  // Only a change with new files records the tally's present first bytes; they must be read before
  // commit_change writes the tally.
  if (!parts.empty()) {
    auto before = tally.file.first_bytes();
    if (!before) return cannot(messages::tally_not_written, "cannot read", tally.where.failed(before.error()));
    c.tally_before = std::move(*before);
  }
  // Both lists are filled in the order of `parts`, so the file index in a failure also finds its
  // entry in `parts`. The files are passed by pointer and stay the caller's.
  for (new_part* p : parts) {
    c.files.push_back(tally::renamed_file{p->file.name(), p->to, p->size, p->crc});
    files.push_back(&p->file);
  }
  const auto failed = tally::commit_change(tally.file, place_of(screen), c, files);
  if (!failed) return std::nullopt;

  platform::failure why = failed->why;
  std::string_view message = messages::screen_not_written;
  switch (failed->part) {
    case tally::change_part::tally:
      message = messages::tally_not_written;
      why = tally.where.failed(why);
      break;
    case tally::change_part::screen:
      why = parts[failed->file]->where.failed(why);
      break;
    case tally::change_part::journal:
      break;
  }
  // Before the change is decided it counts as not written. Afterwards it stays in the journal, so
  // the run still stops but tells the sysop that the next one completes it.
  if (!failed->decided) return cannot(message, "cannot write", why);
  why.reason += "; the change is kept in " + journal_of(screen).dos_path + " and the next run finishes it";
  return cannot(message, "cannot finish writing", why);
}

}  // namespace quendrix::run
