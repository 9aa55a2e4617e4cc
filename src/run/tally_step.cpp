#include "run/tally_step.h"

#include "run/messages.h"
#include "tally/commit.h"

namespace quendrix::run {

namespace {

// A failure of the commit, told with the board's name for the file it names.
platform::failure in_board_terms(const held_tally& tally, const new_screen* screen, const platform::failure& why) {
  for (const board_file* f : {&tally.where, &tally.journal, screen != nullptr ? &screen->where : nullptr})
    if (f != nullptr && why.host_path == f->host_path) return f->failed(why);
  return why;
}

}  // namespace

step<held_tally> open_and_lock_tally(const board_paths& paths, tally_use use, const platform::environment& env) {
  auto where = locate(paths.tally(), env);
  if (!where) return cannot(messages::no_tally, "cannot open", where.error());
  auto journal = locate(paths.journal(), env);
  if (!journal) return cannot(messages::no_tally, "cannot open", journal.error());

  auto opened = use == tally_use::reset ? tally::tally_file::open_or_create(where->host_path)
                                        : tally::tally_file::open_existing(where->host_path);
  if (!opened) return cannot(messages::no_tally, "cannot open", where->failed(opened.error()));
  held_tally held{*where, *journal, std::move(*opened)};

  if (auto why = held.file.lock()) return cannot(messages::tally_busy, "cannot lock", held.where.failed(*why));
  if (auto why = tally::finish_pending_change(held.file, held.journal.host_path)) {
    const platform::failure told = in_board_terms(held, nullptr, *why);
    // Which file stopped it, when it was not the journal itself.
    const std::string what = "cannot finish the change a stopped run left in";
    if (why->host_path == held.journal.host_path) return cannot(messages::tally_not_written, what, told);
    return cannot(messages::tally_not_written, what + " " + held.journal.dos_path + ":", told);
  }

  if (use == tally_use::normal_run) {
    auto empty = held.file.is_empty();
    if (!empty) return cannot(messages::no_tally, "cannot read", held.where.failed(empty.error()));
    if (*empty) {
      return cannot(messages::no_tally, "cannot use",
                    held.where.failed("it is empty: no reset run has finished on this board yet"));
    }
  }
  return held;
}

step<telegard::systatrec> read_status(const platform::environment& env, const rereads& half_written) {
  auto where = locate("STATUS.DAT", env);
  if (!where) return cannot(messages::no_status, "cannot open", where.error());
  const auto read_record = [&]() -> step<std::string> {
    auto fd3 = platform::open_for_reading(where->host_path);
    if (!fd3) return cannot(messages::no_status, "cannot open", where->failed(fd3.error()));
    auto bytes = platform::read_at(*fd3, 0, sizeof(telegard::systatrec));
    if (!bytes) return cannot(messages::no_status, "cannot read", where->failed(bytes.error()));
    return std::move(*bytes);
  };
  reread_count count;
  auto bytes = read_until_whole(read_record, sizeof(telegard::systatrec), half_written, count);
  if (!bytes) return bytes.error();
  if (bytes->size() < sizeof(telegard::systatrec)) {
    return cannot(messages::no_status, "cannot use",
                  where->failed(stayed_short(bytes->size(), sizeof(telegard::systatrec), "its record", count)));
  }
  return le::record_from<telegard::systatrec>(*bytes);
}

std::optional<stop> commit(held_tally& tally, const tally::quendrixdat& record, bool exact_size, new_screen* screen) {
  tally::change c;
  c.tally = tally::record_bytes(record);
  c.exact_size = exact_size;
  if (screen != nullptr) {
    if (auto why = screen->file.make_durable())
      return cannot(messages::screen_not_written, "cannot write", screen->where.failed(*why));
    c.screen = screen->file.target();
    c.new_screen = screen->file.temp_path();
  }
  const auto failed = tally::commit_change(tally.file, tally.journal.host_path, c, screen ? &screen->file : nullptr);
  if (!failed) return std::nullopt;
  platform::failure why = in_board_terms(tally, screen, failed->why);
  if (!failed->decided) return cannot(messages::tally_not_written, "cannot write", why);
  why.reason += "; the change is kept in " + tally.journal.dos_path + " and the next run finishes it";
  return cannot(messages::tally_not_written, "cannot finish writing", why);
}

}  // namespace quendrix::run
