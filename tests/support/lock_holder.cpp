/*
 * Forks a child that takes a write lock on the whole file and keeps it until told to go. One pipe
 * tells the parent that the child is ready, the other tells the child to exit, which drops the
 * lock.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace quendrix::testing {

lock_holder::lock_holder(const std::string& tally) {
  int ready[2];
  if (::pipe(ready) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(tally.c_str(), O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLKW, &whole);
    char c;
    if (::write(ready[1], "x", 1) != 1 || ::read(go_[0], &c, 1) != 1) ::_exit(1);
    ::_exit(0);
  }
  char c;
  if (::read(ready[0], &c, 1) != 1) throw std::runtime_error("the lock holder did not start");
  ::close(ready[0]);
  ::close(ready[1]);
}

void lock_holder::release() {
  if (pid_ <= 0) return;
  if (::write(go_[1], "x", 1) != 1) ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // Makes a second call, such as the destructor's after an explicit release, return at once.
  pid_ = -1;
  ::close(go_[0]);
  ::close(go_[1]);
}

}  // namespace quendrix::testing
