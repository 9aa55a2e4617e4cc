/*
 * Moves a day's figures into the in-memory tally and checksums its head; nothing here touches the
 * disk.
 */
#include "tally/quendrixdat.h"

#include <string_view>

#include "tally/crc32.h"

namespace quendrix::tally {

std::uint32_t head_crc_of(const quendrixdat& q) {
  const auto bytes = le::bytes_of(q);
  // head_crc lies just past these bytes, so storing the result there does not change it.
  return crc32_of({reinterpret_cast<const char*>(bytes.data()), dated_tally_size});
}

quendrixdat fresh_day(const telegard::today_stats& today) {
  quendrixdat q;
  refresh(q, today);
  return q;
}

void refresh(quendrixdat& q, const telegard::today_stats& today) {
  q.downloads = today.downloads;
  q.uploads = today.uploads;
  q.dlk = today.dk;
  q.ulk = today.uk;
  q.posts = today.pubpost;
  q.newusers = today.newusers;
  q.calls = today.calls;
  q.date = today.date;
}

void add_hangups(quendrixdat& q, std::uint64_t found) {
  // The sum wraps as unsigned: 32767 plus 1 is stored as -32768.
  const auto sum = static_cast<std::uint16_t>(static_cast<std::uint16_t>(q.hangups) + found);
  q.hangups = static_cast<std::int16_t>(sum);
}

}  // namespace quendrix::tally
