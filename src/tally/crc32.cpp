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

std::uint32_t step(std::uint32_t c, std::uint8_t b) { return table[(c ^ b) & 0xFFU] ^ (c >> 8); }

constexpr std::uint32_t first_state = 0xFFFFFFFFU;

}  // namespace

void crc32::add(std::string_view bytes) {
  std::uint32_t c = state_;
  for (const char b : bytes) c = step(c, static_cast<std::uint8_t>(b));
  state_ = c;
}

// A step is linear in the state and the byte together (the table's entries
// add up as their indexes do), so a byte's share of the state after the
// window's other bytes is the same wherever it stood, and so is the first
// state's: taking out the byte that leaves is adding its share again, with
// the first state's share one step later and one step earlier.
crc32_window::crc32_window(std::size_t length) : length_(length) {
  std::uint32_t first_now = first_state;
  for (std::size_t i = 0; i < length; ++i) first_now = step(first_now, 0);
  const std::uint32_t first_after = step(first_now, 0);
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t share = step(0, static_cast<std::uint8_t>(b));
    for (std::size_t i = 0; i < length; ++i) share = step(share, 0);
    out_[b] = share ^ first_now ^ first_after;
  }
}

std::uint32_t crc32_window::state_of(const std::uint8_t* start) const {
  std::uint32_t c = first_state;
  for (std::size_t i = 0; i < length_; ++i) c = step(c, start[i]);
  return c;
}

std::uint32_t crc32_window::slide(std::uint32_t state, std::uint8_t out, std::uint8_t in) const {
  return step(state, in) ^ out_[out];
}

}  // namespace quendrix::tally
