#include "tally/crc32.h"

#include <array>

namespace quendrix::tally {

namespace {

// A byte at a time from a table: a new screen's bytes pass through here once
// as they are written.
constexpr std::array<std::uint32_t, 256> table = [] {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c >> 1) ^ (0xEDB88320U & (0U - (c & 1U)));
    t[n] = c;
  }
  return t;
}();

}  // namespace

void crc32::add(std::string_view bytes) {
  std::uint32_t c = state_;
  for (const char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFFU] ^ (c >> 8);
  state_ = c;
}

}  // namespace quendrix::tally
