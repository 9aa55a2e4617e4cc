/*
 * Replaces control bytes and pads fields with spaces, never cutting a value that is too long.
 */
#include "ansi/text.h"

namespace quendrix::ansi {

std::string printable(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    // The unsigned cast keeps bytes from 128 up out of the control range where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
}

std::string right_justified(std::int16_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

std::string left_justified(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace quendrix::ansi
