// What a change may write beside a callers screen, said once for every part
// of the program that must know it: the journal (how many files it names,
// and which names they may take), the commit (which file's loss means the
// change never happened), the names no screen may have, a run's new files
// in the order they are renamed, and the durable layer's room for the new
// files it removes should the run be stopped. A new kind of file is one row
// here.
//
// Nothing but the standard library: the durable layer reads it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::tally {

// In the order a change renames them: yesterday's screen before the new
// one takes the screen's name, so that a change stopped in between leaves
// both days; the plain copy after the screen it copies.
enum class change_file : std::uint8_t { yesterday, screen, plain_copy };

struct change_file_row {
  change_file which;
  // The name it takes: the screen's name with this extension in place of
  // its own; empty for the screen itself.
  std::string_view extension;
  std::string_view what;  // in messages: "the screen of the day before"
  // Always Quendrix's: no screen may be given such a name.
  bool refused_as_screen_name;
  // Gone before its rename while the screen is not it, it was deleted: the
  // change never happened.
  bool is_the_change;
  // A change that writes it and nothing else is one a run makes.
  bool may_change_alone;
  // The first version of the journal that names it.
  std::uint8_t since_journal;
};

inline constexpr std::array change_files{
    change_file_row{change_file::yesterday, "YST", "the screen of the day before", true, false, false, 2},
    change_file_row{change_file::screen, "", "the screen", false, true, true, 2},
    // NAME.MSG, which Telegard shows callers without ANSI: a screen may be
    // named so (and then has no plain copy), and only the one beside a
    // callers screen that ends as Quendrix's plain copy is Quendrix's.
    change_file_row{change_file::plain_copy, "MSG", "the screen's plain copy", false, false, true, 3},
};

constexpr const change_file_row& row_of(change_file which) {
  for (const change_file_row& row : change_files)
    if (row.which == which) return row;
  return change_files.front();
}

// The most files a journal of that version names.
constexpr std::size_t most_change_files(std::uint8_t journal_version) {
  std::size_t n = 0;
  for (const change_file_row& row : change_files)
    if (row.since_journal <= journal_version) ++n;
  return n;
}

// New files a run holds at once, each removed should the run be stopped
// before its change is decided: every file a change writes, its journal
// while it is written, and a first reset's tally.
inline constexpr std::size_t most_new_files_at_once = change_files.size() + 2;

// The screen's name with another extension: NAME.ANS or NAME gives NAME.YST.
inline std::string with_extension(std::string_view screen_name, std::string_view extension) {
  const auto dot = screen_name.rfind('.');
  return std::string(screen_name.substr(0, dot)) + "." + std::string(extension);
}

// The name the file takes beside the screen `screen_name`. A file whose
// name would be the screen's own is not written: a screen named NAME.MSG
// has no plain copy.
inline std::string change_file_name(const change_file_row& row, std::string_view screen_name) {
  if (row.extension.empty()) return std::string(screen_name);
  return with_extension(screen_name, row.extension);
}
inline std::string change_file_name(change_file which, std::string_view screen_name) {
  return change_file_name(row_of(which), screen_name);
}

}  // namespace quendrix::tally
