// The requests the runner knows of. Each is read once it is whole, or once
// more for every change the directory watch reports of it, and waits in
// order of age; answering the next never looks at the others again, so the
// cost of a request does not grow with the number waiting behind it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace quendrix::runner {

// A request ready to be answered: its text, or why it could not be read
// (a phrase about the request: "it is a directory").
struct whole_request {
  std::string name;
  platform::result<std::string> text;
};

class request_queue {
 public:
  // A request without its line end is taken as whole once it has stopped
  // growing for this long. A DOS batch line writes the whole line at once,
  // so only other writers ever wait for it.
  static constexpr std::chrono::milliseconds settle_time{500};

  explicit request_queue(platform::directory board) : board_(std::move(board)) {}

  // Every request in the directory is looked at again: at the start, and
  // whenever the watch may have missed changes.
  void look_at_all();
  // A name the watch says changed.
  void changed(const std::string& name);

  // The oldest whole request, out of the queue; nothing when none is.
  std::optional<whole_request> next();

  // How long until a request without its line end is taken as whole;
  // nothing when none waits so.
  [[nodiscard]] std::optional<std::chrono::milliseconds> time_to_settle() const;

  // An answered request that is still there (its outcome not yet written,
  // or it could not be removed) is not answered again until it changes.
  void hold(const std::string& name);

  // Names that end in .QRQ but are no DOS name, which the batch file could
  // not have written: each is said once (the runner logs it).
  std::optional<std::string> take_odd_name();

 private:
  using clock = std::chrono::steady_clock;
  // Oldest first: by when the request was written, then by name.
  using age = std::pair<std::int64_t, std::string>;

  struct growing {
    std::string text;
    clock::time_point since;
  };

  void look_at(const std::string& name);
  void unqueue(const std::string& name);

  platform::directory board_;
  std::set<std::string> dirty_;                        // changed since last looked at
  std::map<std::string, age> queued_by_name_;          // whole, waiting to be answered
  std::map<age, whole_request> queue_;                 // the same, oldest first
  std::map<std::string, growing> growing_;             // still without their line end
  std::map<std::string, platform::file_stamp> stuck_;  // answered, but could not be removed
  std::set<std::string> odd_said_;
  std::set<std::string> odd_to_say_;
};

}  // namespace quendrix::runner
