// QUENDRIX.JNL: one run's change to the tally and the callers screen, put on
// disk whole before either file is touched. Its appearance under its name is
// the moment the change is decided; from there the change is finished even
// if the run is stopped, by the next run if need be. So a run killed at any
// moment leaves both files as they were or both as they became, never the
// tally past a caller whose row the screen lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendrix::tally {

// The journal's name beside the tally, as the board would spell it.
inline constexpr std::string_view journal_name = "QUENDRIX.JNL";

struct change {
  std::string tally;  // the tally record's new bytes
  // A reset leaves the file holding exactly the record; a normal run
  // writes the record over the start of the file and leaves the rest.
  bool exact_size = false;
  // The callers screen on this host and the new one's temporary file beside
  // it; both empty when the run changes only the tally.
  std::string screen;
  std::string new_screen;

  friend bool operator==(const change&, const change&) = default;
};

// The journal's bytes: a mark, the change and a checksum over both.
std::string journal_bytes(const change& c);

// The change a journal holds; nothing when the bytes are not a whole
// journal of this program (cut short, damaged, or another file).
std::optional<change> change_from_journal(std::string_view bytes);

}  // namespace quendrix::tally
