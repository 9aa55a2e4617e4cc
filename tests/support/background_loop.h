// What a hostile user does over and over while the test runs the program
// (swaps a screen, renames STATUS.DAT away and back): a step done again and
// again on a thread of its own, stopped and joined however the test ends.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace quendrix::testing {

class background_loop {
 public:
  explicit background_loop(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          while (!done_) {
            step();
            ++turns_;
          }
        }) {}
  background_loop(const background_loop&) = delete;
  background_loop& operator=(const background_loop&) = delete;
  ~background_loop() { stop(); }

  // Waits for the step in hand to end; none follows.
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // How many times the step was done so far.
  [[nodiscard]] int turns() const { return turns_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> turns_{0};
  std::thread thread_;
};

}  // namespace quendrix::testing
