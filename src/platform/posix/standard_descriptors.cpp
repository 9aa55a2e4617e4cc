#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quendrix::platform {

std::optional<failure> prepare_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Only `EBADF` means closed. With 1 and 2 closed, the first `open` yields 1 and the next 2;
    // skipping 1 would break that.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one: those below it are open.
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened != fd) {
      const std::string reason = opened < 0 ? std::strerror(errno) : "it did not take descriptor " + std::to_string(fd);
      if (opened >= 0) ::close(opened);
      return failure{"/dev/null", "/dev/null", reason};
    }
  }
  return std::nullopt;
}

native_file standard_file(standard_stream s) { return s == standard_stream::output ? STDOUT_FILENO : STDERR_FILENO; }

std::string_view standard_error_line_end() { return "\n"; }

bool output_and_error_are_one_file() {
  struct stat out {
  }, err{};
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace quendrix::platform
