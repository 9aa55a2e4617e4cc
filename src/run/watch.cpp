#include "run/watch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/directory.h"
#include "platform/directory_watch.h"
#include "platform/dospath.h"
#include "platform/files.h"
#include "platform/standard_descriptors.h"
#include "platform/standard_output.h"
#include "platform/stop_signal.h"
#include "run/request_name.h"
#include "run/request_text.h"
#include "run/watch_answer.h"

namespace quendrix::run {

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// A request without its line end is taken as whole once it has stopped
// growing for this long. A DOS batch line writes the whole line at once, so
// only other writers ever wait for it.
constexpr std::chrono::milliseconds settle_time{500};

// The runner's own lines on standard error, each behind "quendrix: ".
class runner_log {
 public:
  runner_log() : nothing_(discarded_), lines_(nothing_, platform::standard_file(platform::standard_stream::error)) {}
  void line(const std::string& text) { lines_.line(text); }

 private:
  std::string discarded_;
  platform::standard_output nothing_;
  platform::diagnostics lines_;
};

std::string here() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  return error ? std::string(".") : cwd.string();
}

// A request found in the directory and ready to be answered.
struct whole_request {
  std::string name;
  fs::file_time_type modified;
  platform::result<std::string> text;
};

// A file as it stood when last looked at: a request that could not be
// removed is not answered again until this changes.
struct identity {
  std::uintmax_t size;
  fs::file_time_type modified;
  bool operator==(const identity&) const = default;
};

identity identity_of(const std::string& name) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(name, error);
  const fs::file_time_type modified = fs::last_write_time(name, error);
  return identity{size, error ? fs::file_time_type::min() : modified};
}

// The current directory's entries as they stand; a directory that cannot
// be read just now has none, and the next change or wake looks again.
std::vector<fs::directory_entry> entries_here() {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(".", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) entries.push_back(*it);
  return entries;
}

// At most a byte more than a request may hold, read without following a
// link or waiting on a writer: what is not a plain file is refused unread.
// The failure's reason is a phrase about the request.
platform::result<std::string> read_request(const platform::directory& board, const std::string& name) {
  const auto refused = [&name](std::string reason) { return platform::failure{name, name, std::move(reason)}; };
  auto kind = board.kind_of(name);
  if (!kind) return refused("it cannot be read: " + kind.error().reason);
  if (*kind == platform::entry_kind::directory) return refused("it is a directory");
  if (*kind != platform::entry_kind::regular && *kind != platform::entry_kind::missing)
    return refused("it is not a plain file");
  auto f = board.open_for_reading(name, platform::links::refuse);
  if (!f) return refused("it cannot be read: " + f.error().reason);
  auto bytes = platform::read_at(*f, 0, request_limit + 1);
  if (!bytes) return refused("it cannot be read: " + bytes.error().reason);
  return *bytes;
}

class runner {
 public:
  runner(platform::directory_watch& watch, const platform::directory& board, const platform::environment& env,
         runner_log& log, const platform::stop_signal& stop)
      : watch_(watch), board_(board), env_(env), log_(log), stop_(stop) {}

  int run() {
    bool look = true;
    for (;;) {
      if (stop_.requested()) return 0;
      if (look) {
        if (auto next = oldest_whole_request()) {
          answer(*next);
          continue;  // more may have come meanwhile; the next is the oldest of them
        }
      }
      const auto w = watch_.wait(stop_, time_to_settle());
      using reason = platform::directory_watch::wake::reason;
      switch (w.why) {
        case reason::stop:
          return 0;
        case reason::failed:
          log_.line("stopped watching " + here() + ": " + w.problem);
          return 1;
        case reason::timeout:
          look = true;
          break;
        case reason::changed:
          look = w.lost_track ||
                 std::any_of(w.names.begin(), w.names.end(), [](const std::string& n) { return is_request_name(n); });
          break;
      }
    }
  }

 private:
  // Every request in the directory is looked at; the oldest that is whole
  // is answered first.
  std::optional<whole_request> oldest_whole_request() {
    std::optional<whole_request> oldest;
    std::set<std::string> seen;
    for (const fs::directory_entry& entry : entries_here()) {
      const std::string name = entry.path().filename().string();
      if (!is_request_name(name)) continue;
      std::error_code no_time;
      fs::file_time_type modified = entry.last_write_time(no_time);
      if (no_time) modified = fs::file_time_type::min();

      if (const auto stuck = stuck_.find(name); stuck != stuck_.end()) {
        if (stuck->second == identity_of(name)) continue;
        stuck_.erase(stuck);
      }
      seen.insert(name);

      platform::result<std::string> text = read_request(board_, name);
      if (!text) {
        std::error_code gone;
        if (!fs::exists(fs::symlink_status(entry.path(), gone))) continue;  // removed meanwhile
      } else if (!request_is_complete(*text) && !settled(name, *text)) {
        continue;
      }
      if (!oldest || modified < oldest->modified || (modified == oldest->modified && name < oldest->name))
        oldest.emplace(whole_request{name, modified, std::move(text)});
    }
    std::erase_if(growing_, [&seen](const auto& g) { return seen.count(g.first) == 0; });
    return oldest;
  }

  // True once a request without its line end has not changed for the
  // settle time.
  bool settled(const std::string& name, const std::string& text) {
    const auto now = clock_type::now();
    auto [it, added] = growing_.try_emplace(name, growth{text, now});
    if (!added && it->second.text != text) it->second = growth{text, now};
    return now - it->second.since >= settle_time;
  }

  std::optional<std::chrono::milliseconds> time_to_settle() const {
    std::optional<std::chrono::milliseconds> soonest;
    const auto now = clock_type::now();
    for (const auto& [name, g] : growing_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(g.since + settle_time - now);
      const auto wait = std::max(left, std::chrono::milliseconds(0));
      if (!soonest || wait < *soonest) soonest = wait;
    }
    return soonest;
  }

  void answer(whole_request& request) {
    growing_.erase(request.name);
    const answered done = answer_request(board_, request.name, std::move(request.text), env_);
    if (!done.removed) stuck_[request.name] = identity_of(request.name);
    log_.line(done.log);
  }

  struct growth {
    std::string text;
    clock_type::time_point since;
  };

  platform::directory_watch& watch_;
  const platform::directory& board_;
  const platform::environment& env_;
  runner_log& log_;
  const platform::stop_signal& stop_;
  std::map<std::string, growth> growing_;  // requests still without their line end
  std::map<std::string, identity> stuck_;  // answered, but could not be removed
};

// Temporary outcome files of a runner killed while writing one.
void remove_leftovers(runner_log& log) {
  for (const fs::directory_entry& entry : entries_here()) {
    const std::string name = entry.path().filename().string();
    if (!is_outcome_temp_name(name)) continue;
    std::error_code not_removed;
    if (fs::remove(entry.path(), not_removed))
      log.line("removed " + name + ", left by a runner that was stopped while writing an outcome");
  }
}

}  // namespace

int watch_command(std::span<const std::string> args) {
  runner_log log;
  if (args.size() != 1) {
    log.line("--watch takes no other arguments; start it in the board's main directory");
    return 2;
  }
  const platform::environment env = platform::process_environment();

  // Every run reads STATUS.DAT from here; a runner anywhere else would
  // answer every request with a failure.
  auto status = platform::host_path("STATUS.DAT", env);
  std::error_code error;
  if (!status || !fs::is_regular_file(*status, error)) {
    log.line("no STATUS.DAT in " + here() +
             "; start quendrix --watch in the board's main directory, the one that holds STATUS.DAT");
    return 1;
  }

  platform::stop_signal& stop = platform::stop_signal::catch_stops();
  auto watch = platform::directory_watch::open(".");
  if (!watch) {
    log.line("cannot watch " + here() + ": " + watch.error().reason);
    return 1;
  }
  auto board = platform::directory::open(".");
  if (!board) {
    log.line("cannot watch " + here() + ": " + board.error().reason);
    return 1;
  }
  remove_leftovers(log);
  log.line("watching " + here() + " for requests (*.QRQ)");
  runner r(*watch, *board, env, log, stop);
  const int code = r.run();
  if (code == 0) log.line("stopped");
  return code;
}

}  // namespace quendrix::run
