#include "run/screen_step.h"

#include <algorithm>

#include "ansi/next_row.h"
#include "platform/directory_entries.h"
#include "run/messages.h"

namespace quendrix::run {

namespace {

// Every callers screen's end fits in this much, however wide its totals.
constexpr std::int64_t end_to_read = 64 * 1024;
constexpr std::size_t copy_block = 64 * 1024;

// The offset of the next row in an open screen, from its end alone.
platform::result<std::optional<std::int64_t>> find_next_row(const platform::file& f) {
  auto size = platform::size_of(f);
  if (!size) return size.error();
  const std::int64_t from = std::max<std::int64_t>(0, *size - end_to_read);
  auto end = platform::read_at(f, from, static_cast<std::size_t>(*size - from));
  if (!end) return end.error();
  const auto at = ansi::next_row_offset(*end);
  if (!at) return std::optional<std::int64_t>();
  return std::optional<std::int64_t>(from + static_cast<std::int64_t>(*at));
}

// Where the next row goes in an open screen; a file that is not a callers
// screen is refused in the words of `not_ours`.
step<std::int64_t> next_row_in(const board_file& where, const platform::file& f, std::string_view message,
                               std::string_view verb, const std::string& not_ours) {
  auto next_row = find_next_row(f);
  if (!next_row) return cannot(message, "cannot read", where.failed(next_row.error()));
  if (!*next_row) return cannot(messages::not_a_callers_screen, verb, where.failed(not_ours));
  return **next_row;
}

}  // namespace

step<old_screen> open_callers_screen(const std::string& dos_path, std::string_view name,
                                     const platform::environment& env) {
  auto where = locate(dos_path, env);
  if (!where) return cannot(messages::no_screen, "cannot open", where.error());
  // Opened for writing too, so that a screen the run may not write is
  // refused before anything is done.
  auto f = platform::open_for_update(where->host_path);
  if (!f) return cannot(messages::no_screen, "cannot open", where->failed(f.error()));
  auto next_row = next_row_in(*where, *f, messages::no_screen, "will not write into",
                              "its end is not a Quendrix callers screen; check the name, or start a new screen "
                              "with a reset run: quendrix " +
                                  std::string(name) + " RESET");
  if (!next_row) return next_row.error();
  return old_screen{*where, std::move(*f), *next_row};
}

step<reset_screen> reset_target(const std::string& dos_path, const platform::environment& env) {
  auto where = locate(dos_path, env);
  if (!where) return cannot(messages::no_output, "cannot open", where.error());
  const auto exists = platform::name_exists(where->host_path);
  if (!exists) return cannot(messages::no_output, "cannot open", where->failed(exists.error()));
  if (!*exists) return reset_screen{*where, false};
  auto f = platform::open_for_reading(where->host_path);
  if (!f) return cannot(messages::no_output, "cannot open", where->failed(f.error()));
  auto next_row = next_row_in(*where, *f, messages::no_output, "will not replace",
                              "it is not a Quendrix callers screen, and a reset replaces nothing else; choose an "
                              "unused name, or delete the file if it is no longer wanted");
  if (!next_row) return next_row.error();
  return reset_screen{*where, true};
}

step<new_screen> write_new_screen(const board_file& where, const screen_start& start, std::string_view rest,
                                  std::string_view cannot_create) {
  auto replacing = platform::replacement::beside(where.host_path);
  if (!replacing) {
    const bool reset = cannot_create == messages::no_output;
    return cannot(cannot_create, reset ? "cannot open" : "cannot write", where.failed(replacing.error()));
  }
  new_screen made{where, std::move(*replacing)};
  const auto write = [&](std::string_view bytes) -> std::optional<stop> {
    if (auto why = made.file.write(bytes))
      return cannot(messages::screen_not_written, "cannot write", where.failed(*why));
    return std::nullopt;
  };

  if (start.old != nullptr) {
    for (std::int64_t at = 0; at < start.old->next_row;) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(copy_block, start.old->next_row - at));
      auto block = platform::read_at(start.old->file, at, n);
      if (!block) return cannot(messages::no_screen, "cannot read", where.failed(block.error()));
      if (block->size() != n)
        return cannot(messages::no_screen, "cannot read", where.failed("it became shorter during the run"));
      if (auto stopped = write(*block)) return *stopped;
      at += static_cast<std::int64_t>(n);
    }
  } else if (auto stopped = write(start.fresh.substr(0, start.fresh_length))) {
    return *stopped;
  }
  if (auto stopped = write(rest)) return *stopped;
  return made;
}

}  // namespace quendrix::run
