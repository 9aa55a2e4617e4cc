/*
 * Takes the caller number, name and user number out of the text before a mark, once colour codes
 * are removed. The text is cut from both ends towards the name, and whatever does not fit the form
 * gives nullopt.
 */
#include "telegard/caller_line.h"

namespace quendrix::telegard {

namespace {

constexpr char colour_code = '\x03';
constexpr std::string_view separator = " -- ";
constexpr std::size_t longest_name = 36;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string without_colour_codes(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == colour_code) {
      // A code at the very end moves i past the text, and the loop stops.
      ++i;  // and the colour's byte
      continue;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace

std::optional<logged_caller> caller_of_mark_line(std::string_view before_mark) {
  const std::string plain = without_colour_codes(before_mark);
  const std::string_view text = plain;
  // "<caller number> -- "
  const std::size_t first = text.find(separator);
  // Ten digits at most, so the number built below cannot overflow 64 bits; all_digits refuses an
  // empty one.
  if (first == std::string_view::npos || first > 10 || !all_digits(text.substr(0, first))) return std::nullopt;
  std::int64_t callernum = 0;
  for (const char c : text.substr(0, first)) callernum = callernum * 10 + (c - '0');
  // "<name> #<user number> -- ", the number the last "#" before the end's
  // separator starts: a name may hold a "#" of its own.
  std::string_view rest = text.substr(first + separator.size());
  if (rest.size() < separator.size() || rest.substr(rest.size() - separator.size()) != separator) return std::nullopt;
  rest.remove_suffix(separator.size());
  // From "12 -- A #1 #7 -- " this has "A #1 #7" left: the name is "A #1", the number 7.
  const std::size_t hash = rest.rfind(" #");
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view digits = rest.substr(hash + 2);
  const std::string_view name = rest.substr(0, hash);
  if (!all_digits(digits) || digits.size() > 5 || name.empty() || name.size() > longest_name) return std::nullopt;
  int number = 0;
  for (const char c : digits) number = number * 10 + (c - '0');
  // Five digits reach 99999; this bound keeps the cast to 16 bits exact.
  if (number < 1 || number > 32767) return std::nullopt;
  return logged_caller{static_cast<std::int16_t>(number), std::string(name), callernum};
}

}  // namespace quendrix::telegard
