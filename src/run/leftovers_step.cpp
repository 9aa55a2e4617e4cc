#include "run/leftovers_step.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/durable.h"
#include "platform/letters.h"
#include "platform/privileges.h"
#include "tally/journal.h"

namespace quendrix::run {

namespace {

// A run writes a new file and names it in its journal within seconds (on
// Windows after waiting at most a minute for the screen to be free): a new
// file untouched for this long is no run's at work.
constexpr std::chrono::minutes at_work_for_at_most{10};
// As many names as the line that says what was removed shows.
constexpr std::size_t names_shown = 5;

bool is_journal_name(std::string_view name) {
  const std::size_t dot = name.size() - std::min(name.size(), tally::journal_extension.size() + 1);
  return dot > 0 && name[dot] == '.' && platform::same_ignoring_case(name.substr(dot + 1), tally::journal_extension);
}

// The new files the journals in `names` rename; nothing when one of them
// cannot be read as a whole journal, as it might name any.
std::optional<std::vector<std::string>> named_by_journals(const platform::directory& dir,
                                                          const std::vector<std::string>& names) {
  std::vector<std::string> named;
  for (const std::string& name : names) {
    if (!is_journal_name(name)) continue;
    auto f = dir.open_for_reading(name, platform::links::refuse);
    if (!f) return std::nullopt;
    auto bytes = platform::read_at(*f, 0, tally::longest_journal + 1);
    if (!bytes) return std::nullopt;
    const auto c = tally::change_from_journal(*bytes);
    if (!c) return std::nullopt;
    for (const tally::renamed_file& file : c->files) named.push_back(file.from);
  }
  return named;
}

// Whether `name` is a stopped run's new file: a plain file of the tally's
// owner, left alone long enough.
bool is_left_over(const platform::directory& dir, const std::string& name, std::uint32_t owner) {
  auto kind = dir.kind_of(name);
  if (!kind || *kind != platform::entry_kind::regular) return false;
  auto f = dir.open_for_reading(name, platform::links::refuse);
  if (!f) return false;
  auto made_by = platform::owner_of(*f);
  if (!made_by || made_by->uid != owner) return false;
  auto stamp = platform::stamp_of(*f);
  if (!stamp) return false;
  const auto alone_for = std::chrono::nanoseconds(platform::file_clock_now_ns() - stamp->written_ns);
  if (alone_for < at_work_for_at_most) return false;
  auto same = dir.still_names(name, *f);
  return same && *same;
}

}  // namespace

void clear_leftovers(const run_io& io, const held_tally& tally, const board_file& screen) {
  const platform::directory& dir = screen.dir;
  auto names = dir.names();
  if (!names) return;
  std::vector<std::string> candidates;
  for (const std::string& name : *names)
    if (platform::durable::is_new_file_name(name)) candidates.push_back(name);
  if (candidates.empty()) return;
  const auto named = named_by_journals(dir, *names);
  if (!named) return;
  auto owner = tally.file.owner();
  if (!owner) return;

  std::sort(candidates.begin(), candidates.end());
  std::vector<std::string> removed;
  for (const std::string& name : candidates) {
    const bool in_a_journal = std::any_of(
        named->begin(), named->end(), [&name](const std::string& n) { return platform::same_ignoring_case(n, name); });
    if (in_a_journal || !is_left_over(dir, name, owner->uid)) continue;
    if (!platform::durable::remove(dir, name, platform::durable::then_flush::no)) removed.push_back(name);
  }
  if (removed.empty()) return;
  std::string shown;
  for (std::size_t i = 0; i < removed.size() && i < names_shown; ++i) shown += (i == 0 ? "" : ", ") + removed[i];
  if (removed.size() > names_shown) shown += " and " + std::to_string(removed.size() - names_shown) + " more";
  io.err.note("removed what stopped runs left beside " + screen.dos_path + ": " + shown);
}

}  // namespace quendrix::run
