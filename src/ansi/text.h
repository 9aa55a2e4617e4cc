// Printing names and numbers into the screen's fixed columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrix::ansi {

// A caller's name and the board line are data, never terminal commands:
// control bytes and DEL are shown as "?", so no caller can plant an escape
// sequence in the screen every later caller is sent, and no stray TAB or line
// feed can break its columns. Bytes from 128 up are code-page-437 letters.
std::string printable(std::string_view text);

// "%Nd": right-justified in `width` columns; a wider number is printed whole.
std::string right_justified(std::int16_t value, std::size_t width);

// "%-Ns": left-justified and filled out with spaces; a longer text is printed
// whole.
std::string left_justified(std::string_view text, std::size_t width);

}  // namespace quendrix::ansi
