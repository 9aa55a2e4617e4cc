// Watching one directory for files that are created, written or moved into
// it, without looking again and again: the waiting process uses no processor
// time until something happens. The Linux side uses inotify, the Windows
// side ReadDirectoryChangesW, behind the same interface.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/stop_signal.h"

namespace quendrix::platform {

class directory_watch {
 public:
  // Watches `directory` and holds it for this process: a second watch on
  // the same directory, by this process or another, is refused, so that two
  // runners never answer the same request.
  struct open_failure {
    open_failure(failure f, bool held = false) : why(std::move(f)), held_elsewhere(held) {}  // NOLINT: implicit
    failure why;
    bool held_elsewhere = false;  // another runner watches the directory
  };
  static result<directory_watch, open_failure> open(const std::string& directory);

  directory_watch(directory_watch&& other) noexcept;
  directory_watch& operator=(directory_watch&& other) noexcept;
  directory_watch(const directory_watch&) = delete;
  directory_watch& operator=(const directory_watch&) = delete;
  ~directory_watch();

  struct wake {
    // `gone`: the watched directory itself was moved away or removed; the
    // watch sees no more of what happens at its path.
    enum class reason { changed, stop, timeout, failed, gone };
    reason why = reason::timeout;
    std::vector<std::string> names;  // files that changed (reason::changed)
    bool lost_track = false;         // some changes went unrecorded: look at every file
    std::string problem;             // why the watch cannot go on (reason::failed)
  };

  // Whether the watch says by itself (reason::gone) that its directory was
  // moved away or removed. Where it does not (Windows), the runner looks at
  // the path now and then.
  static bool tells_when_moved();

  // Waits until a file in the directory changes, a stop is asked, or
  // `timeout` has passed (no timeout: as long as it takes).
  wake wait(const stop_signal& stop, std::optional<std::chrono::milliseconds> timeout);

 private:
  struct state;  // the host's own
  explicit directory_watch(std::unique_ptr<state> s);
  std::unique_ptr<state> state_;
};

}  // namespace quendrix::platform
