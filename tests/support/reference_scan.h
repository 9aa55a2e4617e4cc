// The reference scanner: the SYSOP.LOG scan done the plain way, one
// character at a time through a DOS text stream over the whole file, for
// holding the real block scanner against.
#pragma once

#include <cstdint>
#include <string_view>

namespace quendrix::testing {

struct reference_result {
  bool today = false;
  std::uint64_t hangups = 0;
  std::int64_t end = 0;
  friend bool operator==(const reference_result&, const reference_result&) = default;
};

// `log` is the whole file; the stream is positioned at `loc` (a negative
// position cannot be reached and leaves it at 0).
reference_result reference_scan(std::string_view log, std::int64_t loc);

}  // namespace quendrix::testing
