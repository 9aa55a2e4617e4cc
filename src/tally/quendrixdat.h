// QUENDRIX.DAT: the day's statistics as they stood after the previous run,
// the day's hang-up count and where the previous log scan stopped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "telegard/le.h"
#include "telegard/systatrec.h"

namespace quendrix::tally {

inline constexpr std::size_t quendrixdat_size = 20;

struct quendrixdat {
  std::int16_t downloads = 0;
  std::int16_t uploads = 0;
  std::int16_t dlk = 0;
  std::int16_t ulk = 0;
  std::int16_t hangups = 0;
  std::int16_t calls = 0;  // written by every run, read by none
  std::int16_t posts = 0;
  std::int16_t newusers = 0;
  std::int32_t loc = 0;  // raw byte offset in SYSOP.LOG where the next scan starts

  friend bool operator==(const quendrixdat&, const quendrixdat&) = default;
};

quendrixdat decode(const le::bytes<quendrixdat_size>& b);
le::bytes<quendrixdat_size> encode(const quendrixdat& q);

// A new day: today's statistics, no hang-ups, the log scanned from its start.
quendrixdat fresh_day(const telegard::today_stats& today);

// The end of a normal run: the statistics move on to today's values; the
// hang-up count and log position stay as the scan left them.
void refresh(quendrixdat& q, const telegard::today_stats& today);

// The scan found `found` more hang-ups; the count wraps at 16 bits.
void add_hangups(quendrixdat& q, std::uint64_t found);

}  // namespace quendrix::tally
