/*
 * Tells whether a name belongs to one of Quendrix's own files, answering with the words a refusal
 * puts before the sysop. Whole names are tried first, then the extension against the fixed table
 * here and the rows of tally::change_files; the first match decides.
 */
#include "run/own_names.h"

#include <array>
#include <utility>

#include "platform/durable.h"
#include "platform/letters.h"
#include "run/board.h"
#include "tally/change_files.h"
#include "tally/journal.h"

namespace quendrix::run {

namespace {

// Only the last dot counts: "A.B.QRQ" gives "QRQ", while "CALLERS" and "CALLERS." both give an
// empty view. The result points into `name`.
std::string_view extension_of(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// Besides the files a change writes that are always Quendrix's
// (tally/change_files.h).
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> own_extensions{{
    {tally::journal_extension, "a screen's journal"},
    {"QRQ", "a runner's request"},
    {"QRS", "a runner's answer"},
    {"QRT", "a runner's answer while it is written"},
    {"QRW", "a runner's word on what it waits for"},
}};

}  // namespace

std::optional<std::string_view> own_file_kind(std::string_view name) {
  if (platform::same_ignoring_case(name, tally_name)) return "the tally";
  if (platform::durable::is_new_file_name(name)) return "a new file while a change is written";
  const std::string_view extension = extension_of(name);
  for (const auto& [own, kind] : own_extensions)
    if (platform::same_ignoring_case(extension, own)) return kind;
  // A row without the flag does not refuse a name by itself.
  for (const tally::change_file_row& row : tally::change_files)
    if (row.refused_as_screen_name && platform::same_ignoring_case(extension, row.extension)) return row.what;
  return std::nullopt;
}

}  // namespace quendrix::run
