// What is said straight to standard error, the same on every host but for
// its line ends (platform/<host>/standard_descriptors.cpp).
#include <string>

#include "platform/standard_descriptors.h"
#include "platform/write_all.h"

namespace quendrix::platform {

void say_on_standard_error(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') {
      lines += standard_error_line_end();
    } else {
      lines += c;
    }
  }
  static_cast<void>(write_all(standard_file(standard_stream::error), lines, {}));
}

}  // namespace quendrix::platform
