// Where the next caller row goes in an existing callers screen.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quendrix::ansi {

// The offset of the byte where the next caller row starts: the left corner
// of the list box's bottom border in a screen that has rows, the placeholder
// line's left side in a fresh one. It is found from the screen's own bytes,
// so it stays right when a wide total has made the tail longer than usual and
// on screens whose credit texts differ from this version's.
//
// Nothing is returned for a file whose end is not a callers screen's: this
// program never overwrites the end of a file it did not write.
std::optional<std::size_t> next_row_offset(std::string_view screen);

}  // namespace quendrix::ansi
