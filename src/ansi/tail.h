// What follows the last caller row: the list box's bottom border, the day's
// totals and the credit box; 625 bytes when every total fits.
#pragma once

#include <cstdint>
#include <string>

namespace quendrix::ansi {

struct day_totals {
  std::int16_t newusers = 0;
  std::int16_t hangups = 0;
  std::int16_t posts = 0;
  std::int16_t uploads = 0;
  std::int16_t uk = 0;
  std::int16_t downloads = 0;
  std::int16_t dk = 0;
};

// The tail opens with a two-column lead-in in front of the bottom border's
// left corner; the next caller row starts at that corner.
inline constexpr std::size_t tail_lead_in = 14;

std::string tail(const day_totals& totals);

}  // namespace quendrix::ansi
