// QUENDRIX.DAT: the day's statistics as they stood after the previous run,
// the day's hang-up count, where the previous log scan stopped and the day
// the statistics belong to; then how the log's bytes before that position
// read, so that the next run can find the place again in a log that was cut
// or edited since, and the last call the screen accounts for. One record,
// the whole file; each field's offset is the comment after it.
//
// The first 29 bytes (the statistics, the position and the date) and the
// first 20 of those (without the date) are each a whole tally too: their
// fields mean the same, so programs that keep or read only those bytes, an
// older version of this one among them, work on the board's tally. A file
// of any length loads: the bytes it does not reach are 0, so a 20-byte
// tally has an empty date ("date unknown") and a 29-byte one no place
// (tally/log_place.h, kept_place). The fields from byte 29 on belong to the
// first 29 bytes as this program wrote them with them, which `head_crc`
// tells: a program that keeps only the first 29 bytes rewrites them and
// leaves the rest behind, which is void then, even where its run's
// position came back to the same number by chance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "telegard/le.h"
#include "telegard/systatrec.h"

namespace quendrix::tally {

// The bytes from one of the place's line starts to the position: what a
// log cut to its last lines begins with.
struct place_line {
  le::u16 size{};  // 0  0: no such line
  le::u32 crc{};   // 2  their CRC-32
  friend bool operator==(const place_line&, const place_line&) = default;
};
static_assert(sizeof(place_line) == 6 && alignof(place_line) == 1);
static_assert(offsetof(place_line, crc) == 2);

// How many of the place's last lines the tally keeps.
inline constexpr std::size_t place_lines = 8;

struct quendrixdat {
  le::i16 downloads{};    //  0
  le::i16 uploads{};      //  2
  le::i16 dlk{};          //  4  low 16 bits of today's download K
  le::i16 ulk{};          //  6  low 16 bits of today's upload K
  le::i16 hangups{};      //  8
  le::i16 calls{};        // 10  today's calls: below it in STATUS.DAT, Telegard began a day since
  le::i16 posts{};        // 12
  le::i16 newusers{};     // 14
  le::i32 loc{};          // 16  raw byte offset in SYSOP.LOG where the next scan starts
  le::pstring<9> date{};  // 20  todayzlog.date of the STATUS.DAT the statistics came from
  // The place: the log's last bytes before `loc` (tally/log_place.h).
  le::u32 head_crc{};           // 29  the CRC-32 of bytes 0-28: the fields after it are void unless it is
  le::u16 place_size{};         // 33  how many bytes before loc: 256, or all there are when fewer
  le::u32 place_crc{};          // 35  their CRC-32
  std::uint8_t anchor_at{};     // 39  where in them the 8 bytes the search looks for start
  le::bytes<4> anchor_start{};  // 40  the first four of those bytes
  le::u32 anchor_crc{};         // 44  the CRC-32 of those 8 bytes
  le::i32 shown_callernum{};    // 48  the board's caller number of the last call the screen accounts for
  std::array<place_line, place_lines> lines{};  // 52  from the place's last line starts, the nearest first

  friend bool operator==(const quendrixdat&, const quendrixdat&) = default;
};

inline constexpr std::size_t quendrixdat_size = sizeof(quendrixdat);
// A whole tally without its place in the log: the statistics, the position
// and the date.
inline constexpr std::size_t dated_tally_size = offsetof(quendrixdat, head_crc);
// A whole tally without its date either: the statistics and the position.
inline constexpr std::size_t undated_tally_size = offsetof(quendrixdat, date);

// Whether a tally file of `file_size` bytes holds the day's date: one of
// undated_tally_size bytes has an unknown day, not an empty date.
constexpr bool keeps_date(std::int64_t file_size) { return file_size > static_cast<std::int64_t>(undated_tally_size); }

static_assert(std::is_trivially_copyable_v<quendrixdat> && alignof(quendrixdat) == 1);
static_assert(sizeof(quendrixdat) == 100);
static_assert(dated_tally_size == 29);
static_assert(undated_tally_size == 20);
static_assert(offsetof(quendrixdat, downloads) == 0);
static_assert(offsetof(quendrixdat, uploads) == 2);
static_assert(offsetof(quendrixdat, dlk) == 4);
static_assert(offsetof(quendrixdat, ulk) == 6);
static_assert(offsetof(quendrixdat, hangups) == 8);
static_assert(offsetof(quendrixdat, calls) == 10);
static_assert(offsetof(quendrixdat, posts) == 12);
static_assert(offsetof(quendrixdat, newusers) == 14);
static_assert(offsetof(quendrixdat, loc) == 16);
static_assert(offsetof(quendrixdat, date) == 20);
static_assert(offsetof(quendrixdat, head_crc) == 29);
static_assert(offsetof(quendrixdat, place_size) == 33);
static_assert(offsetof(quendrixdat, place_crc) == 35);
static_assert(offsetof(quendrixdat, anchor_at) == 39);
static_assert(offsetof(quendrixdat, anchor_start) == 40);
static_assert(offsetof(quendrixdat, anchor_crc) == 44);
static_assert(offsetof(quendrixdat, shown_callernum) == 48);
static_assert(offsetof(quendrixdat, lines) == 52);

// The CRC-32 of the record's first 29 bytes, which the fields after them
// belong to.
std::uint32_t head_crc_of(const quendrixdat& q);

// A new day: today's statistics and their date, no hang-ups, the log scanned
// from its start.
quendrixdat fresh_day(const telegard::today_stats& today);

// The end of a normal run: the statistics and their date move on to today's;
// the hang-up count and log position stay as the scan left them.
void refresh(quendrixdat& q, const telegard::today_stats& today);

// The scan found `found` more hang-ups; the count wraps at 16 bits.
void add_hangups(quendrixdat& q, std::uint64_t found);

}  // namespace quendrix::tally
