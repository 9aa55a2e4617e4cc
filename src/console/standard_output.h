// Standard output: the channel for the BELs, the runs of line breaks and the
// open-failure messages. Redirected, it is a plain byte stream. On the
// console's own terminal it is drawn on the console's screen at the shared
// cursor, so that console and standard output each continue where the other
// left off.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "platform/native_file.h"

namespace quendrix::console {

class standard_output {
 public:
  // Bytes to `to`, buffered until flush() or the end.
  explicit standard_output(platform::native_file to);
  // Bytes drawn on the console's screen.
  explicit standard_output(console& shared);
  // Bytes kept in `capture` (tests).
  explicit standard_output(std::string& capture);
  standard_output(const standard_output&) = delete;
  standard_output& operator=(const standard_output&) = delete;
  ~standard_output();

  void write(std::string_view bytes);
  // Whether the last byte written was a line end (or none was written): a
  // message on standard error, when it is the same file, starts there.
  [[nodiscard]] bool at_line_start() const { return at_line_start_; }
  // A line break on standard output is CR LF, as DOS text output writes it.
  void line_break() { write("\r\n"); }
  void flush();

  // Standard output is not the run's job, the board's files are: when it
  // cannot be written (a pipe nobody reads, a full disk), `tell` hears the
  // reason once and everything written after that is dropped.
  void when_lost(std::function<void(const std::string& reason)> tell) { tell_ = std::move(tell); }
  [[nodiscard]] bool lost() const { return lost_; }

 private:
  platform::native_file to_ = platform::no_file;
  bool lost_ = false;
  bool at_line_start_ = true;
  std::function<void(const std::string&)> tell_;
  console* shared_ = nullptr;
  std::string* capture_ = nullptr;
  std::string pending_;
};

// One line on standard error for the sysop: what failed and why, in more
// words than the board's own message on standard output. On the console's
// terminal it is drawn at the shared cursor like standard output, on a line
// of its own, so that the screen and the cursor stay as the run left them.
class diagnostics {
 public:
  // `same_file`: standard error is the file standard output goes to
  // (`2>&1`), so that a line left open there is ended first.
  diagnostics(standard_output& out, platform::native_file to, bool same_file = false)
      : out_(out), to_(to), same_file_(same_file) {}
  diagnostics(standard_output& out, console& shared) : out_(out), shared_(&shared) {}
  diagnostics(standard_output& out, std::string& capture) : out_(out), capture_(&capture) {}
  void line(std::string_view text);

  // The line that says what the run did. On the console's terminal it
  // waits for the end of the run, to stand below the console's screen
  // rather than in it; take_deferred() hands it over then.
  void summary(std::string_view text);
  // Something the run met and went on past, said the way the summary is,
  // in front of it.
  void note(std::string_view text) { summary(text); }
  std::string take_deferred() { return std::exchange(deferred_, {}); }

 private:
  standard_output& out_;
  platform::native_file to_ = platform::no_file;
  bool same_file_ = false;
  console* shared_ = nullptr;
  std::string* capture_ = nullptr;
  std::string deferred_;
};

}  // namespace quendrix::console
