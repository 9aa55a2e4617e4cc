// The plain copy of any bytes, taken in blocks of sizes the input chooses:
// always the same copy as of the whole at once, and always lines that
// Telegard's display of a file shows as they are (7-bit printable ASCII of
// at most 79 characters, none empty, each ending CR LF, no "@", "^" or
// "&", none that starts "`#[").
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi/plain_copy.h"

using namespace quendrix;

namespace {

void check(const std::string& copy) {
  if (!copy.empty() && !copy.ends_with("\r\n")) std::abort();
  for (std::size_t start = 0; start < copy.size();) {
    const std::size_t end = copy.find("\r\n", start);
    if (end == std::string::npos || end == start || end - start > ansi::longest_plain_line) std::abort();
    const std::string_view line = std::string_view(copy).substr(start, end - start);
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 32 || byte > 126 || c == '@' || c == '^' || c == '&') std::abort();
    }
    if (line.starts_with("`#[")) std::abort();
    start = end + 2;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the blocks' size.
  const std::size_t block = 1 + data[0] % 97;
  const std::string_view screen(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = ansi::plain_copy_of(screen);
  check(whole);
  ansi::plain_copy copy;
  std::string out;
  for (std::size_t at = 0; at < screen.size(); at += block) copy.add(screen.substr(at, block), out);
  copy.finish(out);
  if (out != whole) std::abort();
  return 0;
}
