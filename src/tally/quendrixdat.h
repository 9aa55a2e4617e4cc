// QUENDRIX.DAT: the day's statistics as they stood after the previous run,
// the day's hang-up count, where the previous log scan stopped and the day
// the statistics belong to. One record, the whole file; each field's offset
// is the comment after it.
//
// A tally of 20 bytes, without the date, is a whole tally too: its fields
// mean the same, so programs that keep or read only those 20 bytes work on
// the board's tally. A file of any length loads: the bytes it does not
// reach are 0, so a 20-byte tally has an empty date ("date unknown").
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "telegard/le.h"
#include "telegard/systatrec.h"

namespace quendrix::tally {

struct quendrixdat {
  le::i16 downloads{};    //  0
  le::i16 uploads{};      //  2
  le::i16 dlk{};          //  4  low 16 bits of today's download K
  le::i16 ulk{};          //  6  low 16 bits of today's upload K
  le::i16 hangups{};      //  8
  le::i16 calls{};        // 10  written by every run, read by none
  le::i16 posts{};        // 12
  le::i16 newusers{};     // 14
  le::i32 loc{};          // 16  raw byte offset in SYSOP.LOG where the next scan starts
  le::pstring<9> date{};  // 20  todayzlog.date of the STATUS.DAT the statistics came from

  friend bool operator==(const quendrixdat&, const quendrixdat&) = default;
};

inline constexpr std::size_t quendrixdat_size = sizeof(quendrixdat);

static_assert(std::is_trivially_copyable_v<quendrixdat> && alignof(quendrixdat) == 1);
static_assert(sizeof(quendrixdat) == 29);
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

// A new day: today's statistics and their date, no hang-ups, the log scanned
// from its start.
quendrixdat fresh_day(const telegard::today_stats& today);

// The end of a normal run: the statistics and their date move on to today's;
// the hang-up count and log position stay as the scan left them.
void refresh(quendrixdat& q, const telegard::today_stats& today);

// The scan found `found` more hang-ups; the count wraps at 16 bits.
void add_hangups(quendrixdat& q, std::uint64_t found);

}  // namespace quendrix::tally
