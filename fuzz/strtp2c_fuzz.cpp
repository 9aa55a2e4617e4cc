// strtp2c on any field bytes: no read outside the field, and a text no
// longer than the field can hold, with no NUL in it.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "telegard/strtp2c.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = quendrix::telegard::strtp2c(std::span(data, size));
  if (size > 0 && text.size() > std::min<std::size_t>(size - 1, 127)) std::abort();
  if (text.find('\0') != std::string::npos) std::abort();
  return 0;
}
