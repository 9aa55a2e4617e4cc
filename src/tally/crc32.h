// CRC-32 (the polynomial of zip and zlib), taken in pieces: a journal's
// checksum, the new screen's, which recovery reads back to tell whether its
// rename happened, and the place in the log the last run read last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quendrix::tally {

class crc32 {
 public:
  void add(std::string_view bytes);
  [[nodiscard]] std::uint32_t value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFU;
};

inline std::uint32_t crc32_of(std::string_view bytes) {
  crc32 c;
  c.add(bytes);
  return c.value();
}

// The CRC-32 of a window of a fixed number of bytes as it slides along a
// log a byte at a time, each step a byte in and a byte out rather than the
// window's bytes all over again: what lets the search for a place cost the
// same whatever the log repeats.
class crc32_window {
 public:
  explicit crc32_window(std::size_t length);

  // The state of the window of `length` bytes from `start`.
  [[nodiscard]] std::uint32_t state_of(const std::uint8_t* start) const;
  // The window one byte further on: `out` leaves it at its front, `in`
  // joins it at its end.
  [[nodiscard]] std::uint32_t slide(std::uint32_t state, std::uint8_t out, std::uint8_t in) const;
  // The CRC-32 of the window a state is of, as crc32_of gives it.
  [[nodiscard]] static std::uint32_t value(std::uint32_t state) { return ~state; }

  [[nodiscard]] std::size_t length() const { return length_; }

 private:
  std::size_t length_;
  // What the byte leaving takes out of the state, with the change of what
  // the first state contributes, one window's length further on.
  std::array<std::uint32_t, 256> out_{};
};

}  // namespace quendrix::tally
