#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>

namespace quendrix::platform {

namespace {

constexpr std::size_t buffer_limit = 4096;

void write_fd(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nobody is reading; the run goes on
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

standard_output::standard_output(int fd) : fd_(fd) {}
standard_output::standard_output(console::console& shared) : shared_(&shared) {}
standard_output::standard_output(std::string& capture) : capture_(&capture) {}

standard_output::~standard_output() { flush(); }

void standard_output::write(std::string_view bytes) {
  if (shared_ != nullptr) {
    shared_->teletype(bytes);
  } else if (capture_ != nullptr) {
    capture_->append(bytes);
  } else {
    pending_.append(bytes);
    if (pending_.size() >= buffer_limit) flush();
  }
}

void standard_output::flush() {
  if (fd_ < 0 || pending_.empty()) return;
  write_fd(fd_, pending_);
  pending_.clear();
}

void diagnostics::line(std::string_view text) {
  // Standard output first, so that a sysop who sends both to one file reads
  // them in the order the run wrote them.
  out_.flush();
  const std::string message = "quendrix: " + std::string(text);
  if (shared_ != nullptr) {
    shared_->teletype("\r\n" + message + "\r\n");
  } else if (capture_ != nullptr) {
    capture_->append(message + "\n");
  } else {
    write_fd(fd_, message + "\n");
  }
}

}  // namespace quendrix::platform

namespace quendrix::platform {

void diagnostics::summary(std::string_view text) {
  if (shared_ != nullptr) {
    deferred_ += "quendrix: " + std::string(text) + "\n";
  } else {
    line(text);
  }
}

}  // namespace quendrix::platform
