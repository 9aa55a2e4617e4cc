#include "runner/watch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>

#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/directory_watch.h"
#include "platform/dospath.h"
#include "platform/durable.h"
#include "platform/privileges.h"
#include "platform/standard_descriptors.h"
#include "platform/stop_signal.h"
#include "run/status_step.h"
#include "runner/answer.h"
#include "runner/request_name.h"
#include "runner/request_queue.h"
#include "runner/start.h"

namespace quendrix::runner {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An outcome that cannot be written is tried again after a pause that
// starts at this and grows to that.
constexpr std::chrono::milliseconds first_pause = 100ms;
constexpr std::chrono::milliseconds longest_pause = 30s;
// Where the watch cannot tell that its directory was moved (Windows), the
// path is looked at this often.
constexpr std::chrono::milliseconds look_at_the_path = 5s;
// While there is no directory at the board's path, it is looked for this
// often.
constexpr std::chrono::milliseconds look_for_the_board = 1s;

// The runner's own lines on standard error, each behind "quendrix: ".
class runner_log {
 public:
  runner_log() : nothing_(discarded_), lines_(nothing_, platform::standard_file(platform::standard_stream::error)) {}
  void line(const std::string& text) { lines_.line(text); }

 private:
  std::string discarded_;
  console::standard_output nothing_;
  console::diagnostics lines_;
};

std::string here() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  return error ? std::string(".") : cwd.string();
}

// The board's directory as the runner serves it: opened, watched and held
// against a second runner.
struct served_board {
  platform::directory dir;
  platform::directory_watch watch;
};

// The board directory's answer files of a runner killed while writing one.
void remove_leftovers(const platform::directory& board, runner_log& log) {
  auto names = board.names();
  if (!names) return;
  for (const std::string& name : *names) {
    if (is_waiting_note_name(name)) {
      // A runner stopped while it waited for a directory: its word is no
      // longer true.
      static_cast<void>(platform::durable::remove(board, name, platform::durable::then_flush::no));
      continue;
    }
    if (!is_outcome_temp_name(name)) continue;
    if (!platform::durable::remove(board, name, platform::durable::then_flush::no))
      log.line("removed " + shown_name(name) + ", left by a runner that was stopped while writing an outcome");
  }
}

// A runner still root serves a board root owns (its STATUS.DAT is root's):
// a directory another user put at its path is no board it looked at, and
// answering there as root would make root's files in it. Whose it is, when
// the runner is root and the directory is not root's.
std::optional<std::string> not_roots_to_serve(const platform::directory& dir) {
  if (!platform::running_as_root()) return std::nullopt;
  auto owner = platform::owner_of_entry(dir, ".");
  if (!owner) return "an owner that cannot be told (" + owner.error().reason + ")";
  if (owner->uid == 0) return std::nullopt;
  return owner->described();
}

// What became of the board's directory when the watch lost it.
enum class followed { again, stop, cannot };

class runner {
 public:
  runner(served_board board, std::string path, const platform::environment& env, runner_log& log,
         const platform::stop_signal& stop)
      : board_(std::move(board)), queue_(board_.dir), path_(std::move(path)), env_(env), log_(log), stop_(stop) {}

  int run() {
    queue_.look_at_all();
    for (;;) {
      if (stop_.requested()) return 0;
      while (auto odd = queue_.take_odd_name())
        log_.line(shown_name(*odd) +
                  ": no request, as it is no DOS name (NAME.QRQ, NAME of at most eight letters, without a control "
                  "byte, a blank, a colon or a wildcard)");
      write_outcomes_due();
      if (auto next = queue_.next()) {
        // The board is served at its path: a folder above it renamed takes
        // the directory away from the path as surely as its own move, and
        // no event of the watch tells of it.
        if (!board_.dir.is_at(path_)) {
          if (const auto code = follow_the_path()) return *code;
          continue;
        }
        answer(*next);
        continue;
      }
      std::optional<std::chrono::milliseconds> timeout = queue_.time_to_settle();
      if (const auto due = time_to_next_outcome()) timeout = std::min(timeout.value_or(*due), *due);
      if (!platform::directory_watch::tells_when_moved())
        timeout = std::min(timeout.value_or(look_at_the_path), look_at_the_path);
      const auto w = board_.watch.wait(stop_, timeout);
      using reason = platform::directory_watch::wake::reason;
      switch (w.why) {
        case reason::stop:
          return 0;
        case reason::failed:
          log_.line("stopped watching " + path_ + ": " + w.problem);
          return 1;
        case reason::gone:
          if (const auto code = follow_the_path()) return *code;
          break;
        case reason::timeout:
          if (!board_.dir.is_at(path_)) {
            if (const auto code = follow_the_path()) return *code;
          }
          break;
        case reason::changed:
          if (w.lost_track) queue_.look_at_all();
          for (const std::string& name : w.names) queue_.changed(name);
          break;
      }
    }
  }

 private:
  using clock = std::chrono::steady_clock;

  // An answer whose outcome could not be written yet: tried again, with a
  // growing pause, while the other nodes' requests are answered.
  struct unwritten {
    struct answer given;
    clock::time_point due;
    std::chrono::milliseconds pause;
  };

  // The outcome first, written whole; then the request removed, so that a
  // batch file that sees the request gone finds the outcome, and a runner
  // killed in between answers the request again at its next start.
  void answer(const whole_request& request) {
    struct answer a = answer_request(board_.dir, request, env_);
    if (auto why = write_outcome(request.name, a)) {
      log_.line(a.log + "; its outcome cannot be written to " + shown_name(outcome_name(request.name)) + " (" + *why +
                "), tried again until it can; the request waits for it");
      // Not answered again meanwhile: the run is done once.
      queue_.hold(request.name);
      unwritten_.insert_or_assign(request.name, unwritten{std::move(a), clock::now() + first_pause, first_pause});
      return;
    }
    finish(request.name, a.log);
  }

  // Why the outcome could not be written, if it could not.
  std::optional<std::string> write_outcome(const std::string& request, const struct answer& a) {
    const auto why =
        platform::durable::replace_whole(board_.dir, outcome_name(request), outcome_temp_name(request), a.outcome);
    if (why) return why->reason;
    return std::nullopt;
  }

  // The request removed once its outcome is there, and the log's line.
  void finish(const std::string& request, std::string line) {
    if (const auto why = platform::durable::remove(board_.dir, request, platform::durable::then_flush::no)) {
      queue_.hold(request);
      line += "; the request could not be removed (" + why->reason + "); it is not answered again until it changes";
    }
    log_.line(line);
  }

  void write_outcomes_due() {
    const auto now = clock::now();
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
      unwritten& u = it->second;
      if (u.due > now) {
        ++it;
        continue;
      }
      if (write_outcome(it->first, u.given)) {
        u.pause = std::min(u.pause * 2, longest_pause);
        u.due = now + u.pause;
        ++it;
        continue;
      }
      finish(it->first, shown_name(outcome_name(it->first)) + " written at last");
      it = unwritten_.erase(it);
    }
  }

  [[nodiscard]] std::optional<std::chrono::milliseconds> time_to_next_outcome() const {
    std::optional<std::chrono::milliseconds> soonest;
    const auto now = clock::now();
    for (const auto& [name, u] : unwritten_) {
      const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(u.due - now), 0ms);
      if (!soonest || left < *soonest) soonest = left;
    }
    return soonest;
  }

  // The board's directory was moved away or removed (a restore from a
  // backup, say): the runner serves the directory at its path from now on,
  // and waits while there is none. Nothing when it serves one again; else
  // the exit code.
  std::optional<int> follow_the_path() {
    // Moved away and back before the runner looked: still the board it
    // serves, and holds. The move's events may have come in one read with
    // a request's, which then went unseen: every request there is looked at.
    if (board_.dir.is_at(path_)) {
      queue_.look_at_all();
      return std::nullopt;
    }
    log_.line("the board's directory " + path_ + " was moved away or removed; waiting for the board at that path");
    for (;;) {
      if (stop_.requested()) return 0;
      // The same directory back at its path: its watch and its hold serve it
      // still (a second hold on it would be refused as another runner's).
      if (board_.dir.is_at(path_)) {
        log_.line("watching " + path_ + " again for requests (*.QRQ)");
        queue_.look_at_all();
        return std::nullopt;
      }
      auto dir = platform::directory::open(path_);
      if (dir) {
        auto watch = platform::directory_watch::open(path_);
        if (!watch && watch.error().held_elsewhere) {
          log_.line("cannot watch " + path_ + ": " + watch.error().why.reason);
          return 1;
        }
        // The runs find the board's files from the current directory.
        std::error_code not_there;
        if (watch) fs::current_path(path_, not_there);
        if (watch && !not_there) {
          auto current = platform::directory::open(".");
          if (current && current->is_at(path_)) {
            if (const auto theirs = not_roots_to_serve(*current)) {
              log_.line("the directory now at " + path_ + " belongs to " + *theirs +
                        ", and a runner that is root serves root's board alone; started again, it takes on the owner "
                        "of its STATUS.DAT");
              return 1;
            }
            board_ = served_board{*current, std::move(*watch)};
            queue_ = request_queue(board_.dir);
            remove_leftovers(board_.dir, log_);
            log_.line("watching " + path_ + " again for requests (*.QRQ)");
            queue_.look_at_all();
            return std::nullopt;
          }
        }
      }
      if (stop_.wait(look_for_the_board)) return 0;
    }
  }

  served_board board_;
  request_queue queue_;
  std::map<std::string, unwritten> unwritten_;  // by request
  const std::string path_;
  const platform::environment& env_;
  runner_log& log_;
  const platform::stop_signal& stop_;
};

}  // namespace

int watch_command(std::span<const std::string> args) {
  runner_log log;
  if (args.size() != 1) {
    log.line("--watch takes no other arguments; start it in the board's main directory");
    return 2;
  }
  const platform::environment env = platform::process_environment();
  const std::string path = here();

  auto board = platform::directory::open(".");
  // Found as every run finds it, in any case.
  const auto has_status = [&board] {
    auto status = run::find_status(*board);
    if (!status) return false;
    auto kind = status->dir.kind_of(status->name);
    return kind && *kind != platform::entry_kind::missing && *kind != platform::entry_kind::directory;
  };
  // Every run reads STATUS.DAT from here; a runner anywhere else would
  // answer every request with a failure.
  if (!board || !has_status()) {
    log.line("no STATUS.DAT in " + path +
             "; start quendrix --watch in the board's main directory, the one that holds STATUS.DAT");
    return 1;
  }

  platform::stop_signal& stop = platform::stop_signal::catch_stops();
  auto watch = platform::directory_watch::open(".");
  if (!watch) {
    log.line("cannot watch " + path + ": " + watch.error().why.reason);
    return 1;
  }
  if (const auto code = prepare_to_answer(*board, path, env, stop, [&log](const std::string& l) { log.line(l); })) {
    if (*code == 0) log.line("stopped");
    return *code;
  }
  remove_leftovers(*board, log);
  log.line("watching " + path + " for requests (*.QRQ)");
  runner r(served_board{*board, std::move(*watch)}, path, env, log, stop);
  const int code = r.run();
  if (code == 0) log.line("stopped");
  return code;
}

}  // namespace quendrix::runner
