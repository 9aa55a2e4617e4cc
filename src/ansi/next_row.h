// Where the next caller row goes in an existing callers screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quendrix::ansi {

// A callers screen ends in one of two ways: the tail after rows (from the
// two-column lead-in in front of the bottom border's corner), or a fresh
// screen's end (from the line break and skip in front of the placeholder
// line's left side). Either is at most this many bytes long: the tail with
// every total as wide as a 16-bit number prints ("-32768").
inline constexpr std::size_t longest_screen_end = 646;

// The offset of the byte where the next caller row starts: the left corner
// of the list box's bottom border in a screen that has rows, the placeholder
// line's left side in a fresh one. It is found from the screen's own bytes,
// so it stays right when a wide total has made the tail longer than usual and
// on screens whose credit texts differ from this version's.
//
// Only the screen's end decides: the answer comes from its last
// longest_screen_end bytes alone, and whatever stands in front of them moves
// the offset by its length and changes nothing else. So the last 646 bytes,
// or any longer end such as the last 64 KiB, give the same place counted from
// the end as the whole file.
//
// Nothing is returned for a file whose end is not a callers screen's: this
// program never overwrites the end of a file it did not write.
std::optional<std::size_t> next_row_offset(std::string_view screen);

}  // namespace quendrix::ansi
