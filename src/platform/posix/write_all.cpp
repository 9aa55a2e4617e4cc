/*
 * Writes all the bytes or reports why not, going on after short writes and interrupts. With an
 * offset the descriptor's own position stays unused.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quendrix::platform {

std::optional<failure> write_all(native_file to, std::string_view bytes, const std::string& path,
                                 std::optional<std::int64_t> offset) {
  while (!bytes.empty()) {
    const ssize_t n = offset ? ::pwrite(to, bytes.data(), bytes.size(), static_cast<off_t>(*offset))
                             : ::write(to, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure{path, path, std::strerror(errno)};
    // A write of nothing sets no `errno`, and trying again could loop for ever.
    if (n == 0) return failure{path, path, std::strerror(EIO)};
    bytes.remove_prefix(static_cast<std::size_t>(n));
    // Keeps step with the bytes removed: 30 written at 100 continue at 130.
    if (offset) *offset += n;
  }
  return std::nullopt;
}

}  // namespace quendrix::platform
