// Where the next row goes, in any file. Only the file's end decides: its
// last longest_screen_end bytes give the same place counted from the end.
// Where a place is found, what is written there is again a screen whose next
// row goes right after it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi/next_row.h"
#include "ansi/row.h"
#include "ansi/tail.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string screen(reinterpret_cast<const char*>(data), size);
  const auto at = ansi::next_row_offset(screen);
  if (size > ansi::longest_screen_end) {
    const std::size_t cut = size - ansi::longest_screen_end;
    const auto from_end = ansi::next_row_offset(std::string_view(screen).substr(cut));
    if (from_end.has_value() != at.has_value() || (at && *from_end + cut != *at)) std::abort();
  }
  if (!at) return 0;
  if (*at + 611 > screen.size()) std::abort();  // the tail it replaces is at least 611 bytes
  const std::string name = "Fuzz";
  const std::string next = screen.substr(0, *at) + ansi::caller_row({1, name, 1, ' ', {}}) + ansi::tail({});
  if (ansi::next_row_offset(next) != next.size() - 611) std::abort();
  return 0;
}
