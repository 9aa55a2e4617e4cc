#include "platform/stop_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace quendrix::platform {

namespace {

volatile std::sig_atomic_t asked = 0;
// A pipe the handler writes one byte into, so that a wait that began just
// before the signal still wakes up.
int wake_read = -1;
int wake_write = -1;

constexpr std::array<int, 3> stops{SIGTERM, SIGINT, SIGHUP};

extern "C" void on_stop(int) {
  const int saved = errno;
  asked = 1;
  const char byte = 1;
  const ssize_t ignored = ::write(wake_write, &byte, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

stop_signal::stop_signal() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read = fds[0];
    wake_write = fds[1];
  }
  for (const int sig : stops) {
    struct sigaction action {};
    action.sa_handler = on_stop;
    sigemptyset(&action.sa_mask);
    // A file operation of the run in hand carries on where it was.
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

stop_signal& stop_signal::catch_stops() {
  static stop_signal the_one;
  return the_one;
}

bool stop_signal::requested() const { return asked != 0; }

std::intptr_t stop_signal::waitable() const { return wake_read; }

bool stop_signal::wait(std::chrono::milliseconds pause) const {
  const auto until = std::chrono::steady_clock::now() + pause;
  while (!requested()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd woken{wake_read, POLLIN, 0};
    ::poll(&woken, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace quendrix::platform
