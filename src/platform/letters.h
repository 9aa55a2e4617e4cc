// The letters of DOS names: A to Z and a to z are one letter in either case,
// and no other byte has a case. One place for the folding every lookup of a
// board's names and every comparison of its arguments uses.
#pragma once

#include <string>
#include <string_view>

namespace quendrix::platform {

constexpr char in_capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char in_small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string in_capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = in_capital(c);
  return out;
}

inline std::string in_small_letters(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = in_small(c);
  return out;
}

constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (in_capital(a[i]) != in_capital(b[i])) return false;
  return true;
}

}  // namespace quendrix::platform
