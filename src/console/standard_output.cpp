#include "console/standard_output.h"

#include "platform/standard_descriptors.h"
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
  if (!bytes.empty() && !lost_) at_line_start_ = bytes.back() == '\n';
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
    // The host's line end; and after a line standard output left open in
    // the same file, a line of its own. Standard output's bytes stay as
    // they are: the line end that parts them is standard error's.
    const std::string_view end = platform::standard_error_line_end();
    std::string text = same_file_ && !out_.at_line_start() ? std::string(end) : std::string();
    text += message;
    text += end;
    // Nowhere left to say it when standard error fails too.
    static_cast<void>(platform::write_all(to_, text, "standard error"));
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
