/*
 * Finds the callers screen a run works on and writes the files that are to replace it or stand
 * beside it. find_screen settles the directory and name that the later steps are handed;
 * open_callers_screen or reset_target then opens the old screen and proves by its end that it is
 * one. New contents go into new files beside their targets, flushed and returned as parts with
 * size and CRC; putting them in place is left to the caller's commit. A failure comes back as a
 * stop, so a caller must check each result before going on.
 */
#include "run/screen_step.h"

#include <algorithm>

#include "ansi/next_row.h"
#include "platform/letters.h"
#include "run/messages.h"
#include "run/own_names.h"
#include "tally/change_files.h"
#include "tally/crc32.h"
#include "tally/journal.h"

namespace quendrix::run {

namespace {

// Every callers screen's end fits in this much, however wide its totals.
constexpr std::int64_t end_to_read = 64 * 1024;
constexpr std::size_t copy_block = 64 * 1024;
// As many links as a host follows in one path before it gives up.
constexpr int most_links = 40;

}  // namespace

platform::result<std::optional<std::int64_t>> find_next_row(const platform::file& f) {
  auto size = platform::size_of(f);
  if (!size) return size.error();
  // A file shorter than the window is read from its start. At 100,000 bytes the read begins at
  // 34,464; at 5,000 it begins at 0.
  const std::int64_t from = std::max<std::int64_t>(0, *size - end_to_read);
  auto end = platform::read_at(f, from, static_cast<std::size_t>(*size - from));
  if (!end) return end.error();
  const auto at = ansi::next_row_offset(*end);
  // An end that is not recognised is a success with nothing in it, so that callers can tell a
  // foreign file from one that could not be read.
  if (!at) return std::optional<std::int64_t>();
  // The offset found counts from the start of the piece read, not of the file: 65,000 in a piece
  // that begins at 34,464 is 99,464 in the file.
  return std::optional<std::int64_t>(from + static_cast<std::int64_t>(*at));
}

namespace {

// Where the next row goes in an open screen; a file that is not a callers
// screen is refused in the words of `not_ours`.
step<std::int64_t> next_row_in(const board_file& where, const platform::file& f, std::string_view message,
                               std::string_view verb, const std::string& not_ours) {
  // `message` serves only a failed read. A file with the wrong end is reported as
  // not_a_callers_screen whichever run asks, with the caller's own verb and advice.
  auto next_row = find_next_row(f);
  if (!next_row) return cannot(message, "cannot read", where.failed(next_row.error()));
  if (!*next_row) return cannot(messages::not_a_callers_screen, verb, where.failed(not_ours));
  return **next_row;
}

// Asked of the typed name, of the name located for it and of the name in each link followed, so
// that a link cannot lead to a file the typed name would be refused for. An empty name comes from
// a path that ends in its separator.
std::optional<std::string> name_problem(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return std::string("it names a directory, not a file");
  if (auto kind = own_file_kind(name))
    return "that is the name of " + std::string(*kind) +
           ", one of Quendrix's own files; choose another name for the screen";
  return std::nullopt;
}

// A link's text taken apart: the directory it leads through and the name.
struct link_parts {
  std::string directory;
  std::string name;
};
// "../d/A.ANS" gives "../d" and "A.ANS"; "/A.ANS" keeps the slash as its directory, since an empty
// directory means the one the link itself lies in, as for a plain "A.ANS".
link_parts split_link(const std::string& target) {
  const auto slash = target.rfind('/');
  if (slash == std::string::npos) return {{}, target};
  return {target.substr(0, slash == 0 ? 1 : slash), target.substr(slash + 1)};
}

// The old screen's bytes up to `end`, handed to `each` block by block, so
// that memory stays the same for a screen of any length. A screen that
// became shorter meanwhile stops the run.
template <class Each>
std::optional<stop> each_block_of(const old_screen& old, std::int64_t end, Each each) {
  // An `end` of 150,000 is handed over as 65,536, 65,536 and 18,928 bytes; an `end` of 0 never
  // calls `each`.
  for (std::int64_t at = 0; at < end;) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(copy_block, end - at));
    auto block = platform::read_at(old.file, at, n);
    if (!block) return cannot(messages::no_screen, "cannot read", old.where.failed(block.error()));
    // A short block would leave a gap in the new file or, at the file's end, make no progress, so
    // it is an error and not a smaller step.
    if (block->size() != n)
      return cannot(messages::no_screen, "cannot read", old.where.failed("it became shorter during the run"));
    // A stop from `each` ends the copy at once and is passed on unchanged.
    if (auto stopped = each(*block)) return stopped;
    at += static_cast<std::int64_t>(n);
  }
  return std::nullopt;
}

// A new file beside `where`, to take its name when the change is decided,
// with the permission bits, owner and group of `like` when there is one.
step<new_part> new_part_for(const board_file& where, const platform::file* like, run_kind kind) {
  auto created = platform::durable::new_file::create(where.dir, like);
  if (!created) {
    if (kind == run_kind::reset) return cannot(messages::no_output, "cannot open", where.failed(created.error()));
    return cannot(messages::screen_not_written, "cannot write", where.failed(created.error()));
  }
  // Size and CRC start at zero and are filled in by whoever writes the contents; until then the
  // part does not describe its file.
  return new_part{where, std::move(*created), where.name, 0, 0};
}

// A new file written whole: durable before the journal that names it can
// be, and its name free to be replaced before anything is decided.
std::optional<stop> made_ready(new_part& part) {
  if (auto why = part.file.flush())
    return cannot(messages::screen_not_written, "cannot write", part.where.failed(*why));
  if (auto why = platform::durable::wait_until_replaceable(part.where.dir, part.where.name))
    return cannot(messages::screen_not_written, "cannot write", part.where.failed(*why));
  return std::nullopt;
}

}  // namespace

step<board_file> find_screen(const run_io& io, const board_paths& paths, const std::string& name, run_kind kind) {
  const std::string_view message = messages::screen_not_opened(kind);
  const dos_split parts = split_dos_path(paths.afilepath + name);
  if (auto problem = name_problem(parts.name))
    return cannot(message, "will not use", platform::failure{paths.afilepath + name, "", *problem});
  auto found = locate(io.board(), parts.directory, parts.name, io.env);
  if (!found) return cannot(message, "cannot open", found.error());
  board_file where = std::move(*found);
  // Checked again on the name locate returned, as that is the one the run will open.
  if (auto problem = name_problem(where.name)) return cannot(message, "will not use", where.failed(*problem));

  // Each pass looks at one entry and either returns or moves `where` one link further, so `links`
  // is the number already followed.
  for (int links = 0;; ++links) {
    auto kind_here = where.dir.kind_of(where.name);
    if (!kind_here) return cannot(message, "cannot open", where.failed(kind_here.error()));
    switch (*kind_here) {
      case platform::entry_kind::regular:
        return where;
      case platform::entry_kind::missing:
        // A missing name is accepted only where no link led to it: a reset may create that screen.
        // A link to nothing is refused.
        if (links > 0)
          return cannot(message, "cannot open", where.failed("it is a link to a file that does not exist"));
        return where;
      case platform::entry_kind::directory:
      case platform::entry_kind::other: {
        // Opening it, which never waits, says what it is.
        auto f = where.dir.open_for_reading(where.name, platform::links::refuse);
        return cannot(message, "cannot open",
                      where.failed(f ? std::string("Is not a regular file") : f.error().reason));
      }
      case platform::entry_kind::link:
        break;
    }
    // Forty links that end at a file are accepted; a forty-first is refused, which also ends a
    // circle of links.
    if (links == most_links) return cannot(message, "cannot open", where.failed("Too many levels of symbolic links"));
    auto target = where.dir.link_target(where.name);
    if (!target) return cannot(message, "cannot open", where.failed(target.error()));
    const link_parts next = split_link(*target);
    // Tested before the link's directory is opened, and reported with the link's target, since the
    // sysop never typed this name.
    if (auto problem = name_problem(next.name))
      return cannot(message, "will not use", where.failed("it is a link to " + *target + ", and " + *problem));
    // A bare target stays in the directory already open. Only the directory and name change in
    // this loop: dos_path stays as it was located.
    if (!next.directory.empty()) {
      auto dir = where.dir.open_below(next.directory);
      if (!dir) return cannot(message, "cannot open", where.failed(dir.error()));
      where.dir = std::move(*dir);
    }
    where.name = next.name;
  }
}

// The file stays open inside the old_screen returned, so later copying reads the very file whose
// end was checked here. Links are refused because find_screen has already followed them.
step<old_screen> open_callers_screen(const board_file& where, std::string_view name) {
  // Opened for writing too, so that a screen the run may not write is
  // refused before anything is done.
  auto f = where.dir.open_for_update(where.name, platform::links::refuse);
  if (!f) return cannot(messages::no_screen, "cannot open", where.failed(f.error()));
  auto next_row = next_row_in(where, *f, messages::no_screen, "will not write into",
                              "its end is not a Quendrix callers screen; check the name, or start a new screen "
                              "with a reset run: quendrix " +
                                  std::string(name) + " RESET");
  if (!next_row) return next_row.error();
  return old_screen{where, std::move(*f), *next_row};
}

step<std::optional<old_screen>> reset_target(const board_file& where) {
  auto kind = where.dir.kind_of(where.name);
  if (!kind) return cannot(messages::no_output, "cannot open", where.failed(kind.error()));
  if (*kind == platform::entry_kind::missing) return std::optional<old_screen>();
  // As a normal run opens it: the old screen must be ours to write.
  auto f = where.dir.open_for_update(where.name, platform::links::refuse);
  if (!f) return cannot(messages::no_output, "cannot open", where.failed(f.error()));
  // A reset run writes fresh bytes, so the offset matters here as proof that the file is a callers
  // screen, not as a place to write.
  auto next_row = next_row_in(where, *f, messages::no_output, "will not replace",
                              "it is not a Quendrix callers screen, and a reset replaces nothing else; choose an "
                              "unused name, or delete the file if it is no longer wanted");
  if (!next_row) return next_row.error();
  return std::optional<old_screen>(old_screen{where, std::move(*f), *next_row});
}

// The result has three forms: a stop, a part to commit, or no part and a reason in `not_kept`,
// with which the new day still starts.
step<yesterday_kept> keep_as_yesterday(const old_screen& old) {
  const std::string wanted = tally::yesterday_name_for(old.where.name);
  auto found = locate_in(old.where.dir, split_dos_path(old.where.dos_path).directory, wanted);
  if (!found) return cannot(messages::screen_not_written, "cannot write", found.error());
  const board_file where = std::move(*found);
  // A name that is no plain file could not be renamed over after the
  // change is decided. Yesterday's screen is only a copy for a menu to
  // show, and the new day must not wait for the sysop to clear the name:
  // it starts without the copy.
  auto kind = where.dir.kind_of(where.name);
  if (!kind) return cannot(messages::screen_not_written, "cannot write", where.failed(kind.error()));
  // A regular file, a link or a missing name passes.
  if (*kind == platform::entry_kind::directory || *kind == platform::entry_kind::other) {
    const char* what =
        *kind == platform::entry_kind::directory ? "it is a directory, not a file" : "it is not a plain file";
    return yesterday_kept{std::nullopt, "cannot keep yesterday's screen as " + where.failed(what).describe() +
                                            "; the new day starts without it"};
  }

  auto kept = new_part_for(where, &old.file, run_kind::normal);
  if (!kept) return kept.error();
  // The whole size, not next_row: yesterday's screen keeps its end with the totals, which a copy
  // up to the next row would cut off.
  auto size = platform::size_of(old.file);
  if (!size) return cannot(messages::no_screen, "cannot read", old.where.failed(size.error()));
  tally::crc32 crc;
  // A failed read is reported under the old screen's name, a failed write under the copy's, so the
  // message points at the right file.
  if (auto stopped = each_block_of(old, *size, [&](const std::string& block) -> std::optional<stop> {
        if (auto why = kept->file.write(block))
          return cannot(messages::screen_not_written, "cannot write", where.failed(*why));
        crc.add(block);
        return std::nullopt;
      }))
    return *stopped;
  // Right only after the copy succeeded: each_block_of has then delivered exactly this many bytes.
  kept->size = static_cast<std::uint64_t>(*size);
  kept->crc = crc.value();
  if (auto stopped = made_ready(*kept)) return *stopped;
  return yesterday_kept{std::move(*kept), {}};
}

step<std::optional<plain_copy_place>> find_plain_copy(const run_io& io, const board_file& screen, run_kind kind) {
  using none = std::optional<plain_copy_place>;
  const std::string wanted = tally::change_file_name(tally::change_file::plain_copy, screen.name);
  // The plain copy would otherwise take the screen's own name and replace it. Letter case is
  // ignored because DOS would see one file.
  if (platform::same_ignoring_case(wanted, screen.name)) return none();
  const std::string_view message = messages::screen_not_opened(kind);
  auto found = locate_in(screen.dir, split_dos_path(screen.dos_path).directory, wanted);
  if (!found) return cannot(message, "cannot open", found.error());
  const board_file where = std::move(*found);
  auto kind_there = where.dir.kind_of(where.name);
  if (!kind_there) return cannot(message, "cannot open", where.failed(kind_there.error()));
  // Not a stop: the run notes why on standard error and goes on without a plain copy.
  const auto left_alone = [&](const std::string& what) {
    io.err.note(where
                    .failed(what +
                            ", so it is left as it is: callers without ANSI are shown it, not the screen's plain copy "
                            "(rename it, and the next run writes the plain copy there)")
                    .describe());
    return none();
  };
  switch (*kind_there) {
    case platform::entry_kind::missing:
      // `there` is false, which tells the caller that a copy has yet to be made.
      return none(plain_copy_place{where, false});
    case platform::entry_kind::link:
      return left_alone("a link, which Quendrix never makes");
    case platform::entry_kind::directory:
    case platform::entry_kind::other:
      return left_alone("not a plain file");
    case platform::entry_kind::regular:
      break;
  }
  auto f = where.dir.open_for_reading(where.name, platform::links::refuse);
  if (!f) return cannot(message, "cannot open", where.failed(f.error()));
  auto size = platform::size_of(*f);
  if (!size) return cannot(message, "cannot read", where.failed(size.error()));
  const auto end_size = static_cast<std::int64_t>(ansi::plain_copy_end_size);
  // Only the last bytes are needed to recognise a plain copy; a file shorter than that is read
  // whole and judged as it is.
  const std::int64_t from = std::max<std::int64_t>(0, *size - end_size);
  auto end = platform::read_at(*f, from, static_cast<std::size_t>(*size - from));
  // A file that cannot be read stops the run, as it is not known whose it is; one that reads but
  // ends differently is left alone.
  if (!end) return cannot(message, "cannot read", where.failed(end.error()));
  if (!ansi::is_plain_copy_end(*end)) return left_alone("not a plain copy Quendrix wrote (its end is not one's)");
  return none(plain_copy_place{where, true});
}

step<plain_copy_writer> plain_copy_writer::start(const plain_copy_place& place, const platform::file* old_screen,
                                                 run_kind kind) {
  auto part = new_part_for(place.where, old_screen, kind);
  if (!part) return part.error();
  return plain_copy_writer(std::move(*part));
}

// A piece of the screen may yield no text, and then nothing is written. CRC and size advance only
// after a successful write, so they describe what the file holds.
std::optional<stop> plain_copy_writer::write(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  if (auto why = part_.file.write(bytes))
    return cannot(messages::screen_not_written, "cannot write", part_.where.failed(*why));
  crc_.add(bytes);
  part_.size += bytes.size();
  return std::nullopt;
}

// out_ is emptied first because copy_ appends to it. copy_ itself lives on between calls, so
// pieces must arrive in screen order.
std::optional<stop> plain_copy_writer::add(std::string_view screen_bytes) {
  out_.clear();
  copy_.add(screen_bytes, out_);
  return write(out_);
}

// The last text must be written before the flush and before the CRC is taken. The part is moved
// out, so the writer cannot be used afterwards.
step<new_part> plain_copy_writer::finish() {
  out_.clear();
  copy_.finish(out_);
  if (auto stopped = write(out_)) return *stopped;
  if (auto stopped = made_ready(part_)) return *stopped;
  part_.crc = crc_.value();
  return std::move(part_);
}

step<new_part> plain_copy_of(const old_screen& screen, const plain_copy_place& place) {
  auto writer = plain_copy_writer::start(place, &screen.file, run_kind::normal);
  if (!writer) return writer.error();
  auto size = platform::size_of(screen.file);
  if (!size) return cannot(messages::no_screen, "cannot read", screen.where.failed(size.error()));
  // Read to the screen's full size, since this screen stays as it is, end included.
  if (auto stopped = each_block_of(screen, *size, [&](const std::string& block) { return writer->add(block); }))
    return *stopped;
  return writer->finish();
}

std::optional<stop> write_new_screen(change_parts& into, const board_file& where, const old_screen* old,
                                     const screen_start& start, std::string_view rest, run_kind kind,
                                     const std::optional<plain_copy_place>& plain) {
  // `old` lends only permissions and owner; the bytes to keep come from start.old. A reset over an
  // existing screen has the first without the second.
  const platform::file* old_file = old != nullptr ? &old->file : nullptr;
  auto created = new_part_for(where, old_file, kind);
  if (!created) return created.error();
  new_part made = std::move(*created);
  std::optional<plain_copy_writer> copy;
  if (plain) {
    // Both new files are created before the first byte is written, so a name that cannot be
    // created stops the run before any copying.
    auto started = plain_copy_writer::start(*plain, old_file, kind);
    if (!started) return started.error();
    copy.emplace(std::move(*started));
  }
  tally::crc32 crc;
  // Each byte of the new screen passes through here, so file, CRC, size and plain copy all see the
  // same bytes in the same order.
  const auto write = [&](std::string_view bytes) -> std::optional<stop> {
    if (auto why = made.file.write(bytes))
      return cannot(messages::screen_not_written, "cannot write", where.failed(*why));
    crc.add(bytes);
    made.size += bytes.size();
    if (copy) return copy->add(bytes);
    return std::nullopt;
  };

  // Old bytes are taken up to next_row only, and `rest` supplies what follows: a next_row of 3,000
  // and a rest of 900 bytes make a screen of 3,900.
  if (start.old != nullptr) {
    if (auto stopped = each_block_of(*start.old, start.old->next_row, write)) return *stopped;
  } else if (auto stopped = write(start.fresh.substr(0, start.fresh_length))) {
    return *stopped;
  }
  if (auto stopped = write(rest)) return *stopped;
  if (auto stopped = made_ready(made)) return *stopped;
  made.crc = crc.value();
  into.add(tally::change_file::screen, std::move(made));
  if (copy) {
    // A stop here leaves the screen's part already in `into`, so after a stop the parts must not
    // be committed; reset_run returns at once.
    auto finished = copy->finish();
    if (!finished) return finished.error();
    into.add(tally::change_file::plain_copy, std::move(*finished));
  }
  return std::nullopt;
}

}  // namespace quendrix::run
