// The names of new files (platform/durable.h): QDX, five letters or digits,
// .TMP. Short and fixed in shape, so that a file of the longest name a
// directory allows still has room beside it, and a valid DOS name should
// the board's DOS ever see one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/letters.h"

namespace quendrix::platform {

inline constexpr std::string_view new_file_letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The name a random number gives.
inline std::string new_file_name_from(std::uint32_t n) {
  constexpr auto letters = static_cast<std::uint32_t>(new_file_letters.size());
  std::string name = "QDX";
  for (int i = 0; i < 5; ++i, n /= letters) name += new_file_letters[static_cast<std::size_t>(n % letters)];
  return name + ".TMP";
}

// Whether a name has that shape, in any case.
constexpr bool has_new_file_shape(std::string_view name) {
  if (name.size() != 12 || name[8] != '.') return false;
  if (in_capital(name[0]) != 'Q' || in_capital(name[1]) != 'D' || in_capital(name[2]) != 'X') return false;
  for (std::size_t i = 3; i < 8; ++i)
    if (new_file_letters.find(in_capital(name[i])) == std::string_view::npos) return false;
  return in_capital(name[9]) == 'T' && in_capital(name[10]) == 'M' && in_capital(name[11]) == 'P';
}

}  // namespace quendrix::platform
