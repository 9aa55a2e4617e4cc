// Where the next row goes, in any file. Where a place is found, what is
// written there is again a screen whose next row goes right after it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ansi/next_row.h"
#include "ansi/row.h"
#include "ansi/tail.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string screen(reinterpret_cast<const char*>(data), size);
  const auto at = ansi::next_row_offset(screen);
  if (!at) return 0;
  if (*at + 611 > screen.size()) std::abort();  // the tail it replaces is at least 611 bytes
  const std::string name = "Fuzz";
  const std::string next = screen.substr(0, *at) + ansi::caller_row({1, name, 1, ' ', {}}) + ansi::tail({});
  if (ansi::next_row_offset(next) != next.size() - 611) std::abort();
  return 0;
}
