#include "console/standard_output.h"

#include "platform/write_all.h"

namespace quendrix::console {

namespace {

constexpr std::size_t buffer_limit = 4096;

}  // namespace

standard_output::standard_output(platform::native_file to) : to_(to) {}
standard_output::standard_output(console& shared) : shared_(&shared) {}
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
  if (to_ == platform::no_file || pending_.empty()) return;
  if (lost_) {
    pending_.clear();
    return;
  }
  const auto why = platform::write_all(to_, pending_, "standard output");
  pending_.clear();
  if (!why) return;
  lost_ = true;
  if (tell_) tell_(why->reason);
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
    // Nowhere left to say it when standard error fails too.
    static_cast<void>(platform::write_all(to_, message + "\n", "standard error"));
  }
}

}  // namespace quendrix::console

namespace quendrix::console {

void diagnostics::summary(std::string_view text) {
  if (shared_ != nullptr) {
    deferred_ += "quendrix: " + std::string(text) + "\n";
  } else {
    line(text);
  }
}

}  // namespace quendrix::console
