// NAME.QJN, the journal of one run's change to the tally and a callers
// screen NAME.ANS: put on disk whole, beside the screen, before either file
// is touched. Its appearance under its name is the moment the change is
// decided; from there the change is finished even if the run is stopped,
// by the next run on that screen if need be. So a run killed at any moment
// leaves both files as they were or both as they became, never the tally
// past a caller whose row the screen lacks.
//
// A journal names nothing but files in its own directory, by bare names:
// the new files it renames and the names they take. It names the tally only
// to say which one it belongs to (compared, never opened), and carries the
// tally's bytes before and after, and each new file's size and CRC-32, so
// that recovery can tell what of the change happened. Anything in the
// journal's place may have been written by someone else; the journal is
// taken only as far as it names what its run may change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "telegard/le.h"

namespace quendrix::tally {

// The journal beside the screen `screen_name`, named after it: its name
// without the extension, and QJN. Two boards that share an ANSI directory
// have screens of their own names, and so journals of their own.
std::string journal_name_for(std::string_view screen_name);

// The screen of the day that ended, kept beside the new day's: NAME.YST.
std::string yesterday_name_for(std::string_view screen_name);

// A new file of the change's, and the name it takes, both in the journal's
// directory.
struct renamed_file {
  std::string from;  // a new file's name (QDXnnnnn.TMP)
  std::string to;    // the screen's, or yesterday's
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const renamed_file&, const renamed_file&) = default;
};

struct change {
  std::string tally_identity;  // the tally's host path, as the run that decided it knew it
  std::string tally_before;    // the tally's first bytes before the change
  std::string tally;           // its new record
  // A reset leaves the file holding exactly the record; a normal run
  // writes the record over the start of the file and leaves the rest.
  bool exact_size = false;
  std::vector<renamed_file> files;  // renamed in this order

  friend bool operator==(const change&, const change&) = default;
};

// The journal's fixed head, then its texts (each a 16-bit length and its
// bytes), each file's fixed part and its two names, and a CRC-32 of all of
// it, little-endian.
struct journal_head {
  le::bytes<4> mark;      // 0  "QJNL"
  std::uint8_t version;   // 4
  std::uint8_t flags;     // 5  bit 0: exact size
  std::uint8_t files;     // 6  files renamed: 1 to most_change_files(version)
  std::uint8_t reserved;  // 7  0
};
static_assert(sizeof(journal_head) == 8 && alignof(journal_head) == 1);
static_assert(offsetof(journal_head, version) == 4 && offsetof(journal_head, files) == 6);

struct journal_file {
  le::u64 size;  // 0
  le::u32 crc;   // 8
};
static_assert(sizeof(journal_file) == 12 && alignof(journal_file) == 1);
static_assert(offsetof(journal_file, crc) == 8);

// A journal is small: a few names and two records.
inline constexpr std::size_t longest_journal = 4096;

std::string journal_bytes(const change& c);

// The change a journal holds; nothing when the bytes are not a whole
// journal of this program (cut short, damaged, or another file).
std::optional<change> change_from_journal(std::string_view bytes);

}  // namespace quendrix::tally
