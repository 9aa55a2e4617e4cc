/*
 * Narrows a day's statistics record to host numbers and turns its date field into text.
 */
#include "telegard/systatrec.h"

#include <algorithm>

namespace quendrix::telegard {

today_stats today_from(const zlogrec& z) {
  const auto low16 = [](std::int32_t kilobytes) {
    // The mask works on the unsigned bits, so -1 becomes 0xFFFF and reads back as -1.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(kilobytes) & 0xFFFFU));
  };
  return today_stats{
      .calls = z.calls,
      .newusers = z.newusers,
      .pubpost = z.pubpost,
      .uploads = z.uploads,
      .downloads = z.downloads,
      .uk = low16(z.uk),
      .dk = low16(z.dk),
      .date = z.date,
  };
}

std::string date_text(const pstring<9>& date) {
  // The length byte counts as unsigned here: 200 is cut to 8.
  const std::size_t length = std::min<std::size_t>(date.raw[0], 8);
  return std::string(date.raw.begin() + 1, date.raw.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

}  // namespace quendrix::telegard
