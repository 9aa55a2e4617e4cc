/*
 * Turns a Pascal string field into plain text in one pass, then cuts it at the first NUL.
 */
#include "telegard/strtp2c.h"

#include <algorithm>

namespace quendrix::telegard {

namespace {
constexpr std::uint8_t ctrl_c = 3;
constexpr std::uint8_t caret = '^';
}  // namespace

std::string strtp2c(std::span<const std::uint8_t> field) {
  if (field.empty()) return {};
  // A length byte of 200 reads as -56, so the loop below never runs.
  const int claimed = static_cast<std::int8_t>(field[0]);
  const int length = std::min(claimed, static_cast<int>(field.size()) - 1);

  std::string text;
  for (int i = 1; i <= length;) {
    const std::uint8_t byte = field[static_cast<std::size_t>(i)];
    if (byte == ctrl_c || byte == caret) {
      // For a code in the last place this steps past length and ends the loop.
      i += 2;  // the code's argument is skipped unread
      continue;
    }
    text.push_back(static_cast<char>(byte));
    ++i;
  }
  if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return text;
}

}  // namespace quendrix::telegard
