// Telegard keeps its texts as Pascal strings (a length byte, then the
// characters) with its own in-line colour codes in them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "telegard/le.h"

namespace quendrix::telegard {

// Turns one Pascal string field into plain text without colour codes.
//
// The length byte is taken as a signed 8-bit number, so a length of 128 to
// 255 gives the empty text. A colour code is byte 3 (Ctrl-C) or "^" together
// with the byte after it, whatever that byte is; both are dropped. A length
// that claims more characters than the field holds is cut to the field, so no
// byte outside `field` is ever read. The text ends at its first NUL, as it
// would for every later string operation on the converted text.
std::string strtp2c(std::span<const std::uint8_t> field);

// The same for a field of a record.
template <std::size_t N>
std::string strtp2c(const le::pstring<N>& field) {
  return strtp2c(std::span<const std::uint8_t>(field.raw));
}

}  // namespace quendrix::telegard
