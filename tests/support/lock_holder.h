// Another run holding the board's lock on QUENDRIX.DAT: a child process,
// since fcntl locks are per process. From its construction to release()
// the lock is held.
#pragma once

#include <sys/types.h>

#include <string>

namespace quendrix::testing {

class lock_holder {
 public:
  explicit lock_holder(const std::string& tally);
  lock_holder(const lock_holder&) = delete;
  lock_holder& operator=(const lock_holder&) = delete;
  ~lock_holder() { release(); }

  void release();

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
};

}  // namespace quendrix::testing
