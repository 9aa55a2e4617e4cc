#include "runner/watch.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "console/standard_output.h"
#include "platform/directory.h"
#include "platform/directory_watch.h"
#include "platform/dospath.h"
#include "platform/durable.h"
#include "platform/standard_descriptors.h"
#include "platform/stop_signal.h"
#include "run/board.h"
#include "runner/answer.h"
#include "runner/request_name.h"
#include "runner/request_queue.h"
#include "runner/start.h"

namespace quendrix::runner {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// An outcome that cannot be written is tried again after a pause that
// grows to this.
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
    if (!is_outcome_temp_name(name)) continue;
    if (!platform::durable::remove(board, name, platform::durable::then_flush::no))
      log.line("removed " + shown_name(name) + ", left by a runner that was stopped while writing an outcome");
  }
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
        log_.line(shown_name(*odd) + ": no request, as it is no DOS name (NAME.QRQ, NAME of at most eight letters)");
      if (auto next = queue_.next()) {
        if (!answer(*next)) return 0;
        continue;
      }
      std::optional<std::chrono::milliseconds> timeout = queue_.time_to_settle();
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
  // The outcome first, written whole; then the request removed, so that a
  // batch file that sees the request gone finds the outcome, and a runner
  // killed in between answers the request again at its next start. False
  // when a stop came while the outcome could not yet be written.
  bool answer(const whole_request& request) {
    const struct answer a = answer_request(board_.dir, request, env_);
    const std::string outcome = outcome_name(request.name);
    bool said = false;
    for (std::chrono::milliseconds pause = 100ms;;) {
      const auto why =
          platform::durable::replace_whole(board_.dir, outcome, outcome_temp_name(request.name), a.outcome);
      if (!why) break;
      if (!said) {
        log_.line(a.log + "; its outcome cannot be written to " + shown_name(outcome) + " (" + why->reason +
                  "), tried again until it can; the request waits for it");
        said = true;
      }
      if (!wait(pause)) return false;
      pause = std::min(pause * 2, longest_pause);
    }
    std::string line = said ? shown_name(outcome) + " written at last" : a.log;
    if (const auto why = platform::durable::remove(board_.dir, request.name, platform::durable::then_flush::no)) {
      queue_.cannot_remove(request.name);
      line += "; the request could not be removed (" + why->reason + "); it is not answered again until it changes";
    }
    log_.line(line);
    return true;
  }

  // Waits for `pause`, taking in the changes that come meanwhile; false
  // when a stop is asked.
  bool wait(std::chrono::milliseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    for (;;) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return true;
      const auto w = board_.watch.wait(stop_, left);
      if (w.why == platform::directory_watch::wake::reason::stop) return false;
      for (const std::string& name : w.names) queue_.changed(name);
    }
  }

  // The board's directory was moved away or removed (a restore from a
  // backup, say): the runner serves the directory at its path from now on,
  // and waits while there is none. Nothing when it serves one again; else
  // the exit code.
  std::optional<int> follow_the_path() {
    log_.line("the board's directory " + path_ + " was moved away or removed; waiting for the board at that path");
    for (;;) {
      if (stop_.requested()) return 0;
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
  const auto has_status = [&board] {
    auto kind = board->kind_of(std::string(run::status_name));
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
