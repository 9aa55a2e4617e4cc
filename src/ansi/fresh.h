// The callers screen that a reset run writes: the list box with the board
// line, title and headings, the "first caller" placeholder, and the tail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendrix::ansi {

inline constexpr std::size_t fresh_screen_size = 1383;

// The board line's longest text: name, one blank and phone within the
// 76-column box.
inline constexpr std::size_t longest_board_text = 69;

// "name phone", the name and then the whole line cut to 69 characters so that
// the board line keeps its width.
std::string boardinfo(std::string_view bbsname, std::string_view bbsphone);

// The 1383 bytes of a fresh screen for the given board line.
std::string fresh_screen(std::string_view boardinfo);

}  // namespace quendrix::ansi
