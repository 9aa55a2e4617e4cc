// The reference scanner: the SYSOP.LOG scan done the plain way, one
// character at a time through a DOS text stream over the whole file, for
// holding the real block scanner against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::testing {

struct reference_result {
  bool today = false;
  std::uint64_t hangups = 0;
  std::int64_t end = 0;
  // The "Today" mark's line in front of the mark, CRs dropped, from the
  // character after the last line feed read before the mark (or from the
  // first one read), when the line's raw bytes up to the mark's end number
  // at most `longest_mark_line`.
  std::optional<std::string> mark_line;
  friend bool operator==(const reference_result&, const reference_result&) = default;
};

// The longest mark line kept, in raw bytes up to the mark's end.
inline constexpr std::int64_t longest_mark_line = 128;

// `log` is the whole file; the stream is positioned at `loc` (a negative
// position cannot be reached and leaves it at 0).
reference_result reference_scan(std::string_view log, std::int64_t loc);

// Where the last copy of `place` in the log's data (the bytes before its
// first Ctrl-Z) ends; nothing when there is none.
std::optional<std::int64_t> reference_place_end(std::string_view log, std::string_view place);

}  // namespace quendrix::testing
