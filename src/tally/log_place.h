// Where the last log scan stopped, told by what it last read: the log's
// last bytes before the position, kept in the tally as their CRC-32 (not
// as the bytes, which may hold what a caller typed; of them only the
// anchor's first four below). A position alone goes
// wrong once the sysop edits the log between calls: a log cut to its last
// lines is shorter, one deleted and started anew soon grows past the old
// position. The next run checks the place at the saved position first and,
// when it is not there, looks for it through the log.
//
// Searching 256 bytes' CRC at every offset would cost far more than the
// scan, so the place also names an anchor: 8 of its bytes from its longest
// run of digits (most likely a caller number, which no other call's lines
// hold), found by their first four, kept as they are, and told by their
// own CRC-32. Only where the anchor's first four bytes stand is the whole
// place's CRC taken, slid on from the last such place when that is near
// (telegard/sysoplog.h), so that no log, however often it repeats them,
// costs more than a few steps a byte.
//
// A log cut to fewer of its last lines than the place holds keeps only the
// end of it, at the log's start; so the place also keeps, for each of its
// last line starts, the CRC-32 of the bytes from there to the position. A
// log cut in the middle of one of those lines begins with its rest, and
// the next of them starts after its first line feed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tally/quendrixdat.h"
#include "telegard/sysoplog.h"

namespace quendrix::tally {

// Blank and separator lines repeat in a log; 256 bytes take in a caller
// line or two, which name the call. The scan looks for places of these
// sizes (telegard/sysoplog.h).
inline constexpr std::size_t place_length = telegard::longest_place;
inline constexpr std::size_t anchor_length = telegard::place_anchor_length;
static_assert(place_length == 256 && anchor_length == 8, "the tally's record keeps places of these sizes");

struct log_place {
  std::uint16_t size = 0;  // the bytes before the position it covers
  std::uint32_t crc = 0;
  std::uint8_t anchor_at = 0;
  std::array<std::uint8_t, 4> anchor_start{};  // its first four bytes
  std::uint32_t anchor_crc = 0;
  // From each of its last line starts (the byte after a line feed, before
  // the position) to the position, the nearest first; size 0: none.
  std::array<place_line, place_lines> lines{};
  friend bool operator==(const log_place&, const log_place&) = default;

  // Too short to hold an anchor (a position in the log's first bytes): it
  // can be checked where it was, and is not searched for.
  [[nodiscard]] bool searchable() const { return size >= anchor_length; }
};

// The place at the end of `before`, which holds the bytes up to the
// position: its last `place_length` bytes, or all when there are fewer.
log_place place_at_end_of(std::string_view before);

// Whether `bytes`, as many as the place covers, are its bytes.
bool is_place(const log_place& place, std::string_view bytes);
// Whether the anchor's 8 bytes are `bytes`.
bool is_anchor(const log_place& place, std::string_view bytes);

// How many of `log_start` (a log's first bytes, at least the place's size
// of them when the log holds that many) are the place's last lines, the
// most of them that are: where the position is in a log cut to those
// lines, or cut in the middle of the line before them (by bytes rather than
// lines), whose rest, its first line, is shorter than that line. Nothing
// when it begins with none of them.
std::optional<std::size_t> kept_lines_at_start(const log_place& place, std::string_view log_start);

// The place the tally keeps for its position, when it keeps one: a tally
// file shorter than the whole record (an older version's) has none, and
// neither has one whose first 29 bytes a run of an older version rewrote.
std::optional<log_place> kept_place(const quendrixdat& q, std::int64_t file_size);

// The tally's record takes `place` as the place of its position; the record
// as written (record_bytes, tally/store.h) ties it to its first 29 bytes.
void keep_place(quendrixdat& q, const log_place& place);

}  // namespace quendrix::tally
