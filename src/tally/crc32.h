// CRC-32 (the polynomial of zip and zlib), taken in pieces: a journal's
// checksum, and the new screen's, which recovery reads back to tell whether
// its rename happened.
#pragma once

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

}  // namespace quendrix::tally
