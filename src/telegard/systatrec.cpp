#include "telegard/systatrec.h"

namespace quendrix::telegard {

today_stats today_from(const zlogrec& z) {
  const auto low16 = [](std::int32_t kilobytes) {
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
  };
}

}  // namespace quendrix::telegard
