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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tally/quendrixdat.h"
#include "telegard/le.h"

namespace quendrix::tally {

// The journal beside the screen `screen_name`, named after it: its name
// without the extension, and QJN. Two boards that share an ANSI directory
// have screens of their own names, and so journals of their own.
inline constexpr std::string_view journal_extension = "QJN";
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

// The journal's version: 3 names up to three files (tally/change_files.h)
// and carries the tally's record as this version keeps it. Version 2, the
// one before, named two and carried the record as it stood then; a run
// finishes such a journal, which a board upgraded in the middle of a
// change leaves, as the run that wrote it would have.
inline constexpr std::uint8_t journal_version = 3;
inline constexpr std::uint8_t oldest_journal_version = 2;

// The size of the tally's record in a journal of that version: version 2's
// ends with the day's date.
constexpr std::size_t record_size_in(std::uint8_t version) {
  return version >= 3 ? quendrixdat_size : dated_tally_size;
}

struct change {
  // As a journal was read; a journal is always written in this program's
  // own version.
  std::uint8_t version = journal_version;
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

// The longest journal, for the run that writes one and the run that
// finishes it alike. Its texts are the tally's host path, two records and
// each file's two names: a new file's 12 bytes and a name in the screen's
// directory. The host path is what the host gives as the data directory's
// real path, on Linux at most PATH_MAX (4096 bytes), with names of at most
// NAME_MAX (255 bytes): every journal a Linux host can give fits in 6 KiB.
// Windows allows paths of 32,767 UTF-16 units, up to three bytes each in
// UTF-8; no journal may be longer than this, so that each text's 16-bit
// length holds it too, and the writer refuses a longer one before anything
// is decided.
inline constexpr std::size_t longest_journal = 64 * 1024;
static_assert(longest_journal <= 65535 + sizeof(journal_head) + 2, "a text of any journal fits its 16-bit length");

// The journal's bytes, in this program's version; nothing when they would
// be longer than longest_journal.
std::optional<std::string> journal_bytes(const change& c);

// The change a journal holds; nothing when the bytes are not a whole
// journal of this program (cut short, damaged, or another file).
std::optional<change> change_from_journal(std::string_view bytes);

}  // namespace quendrix::tally
