/*
 * Cleans up when a signal ends the run: the handler removes the noted files, writes the stored
 * terminal bytes, then lets the signal take its default effect. The bytes lie in a fixed array
 * filled in advance, because a handler must not allocate.
 */
#include "platform/interrupts.h"

#include "platform/durable.h"
#include "platform/posix/terminal_restore.h"

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace quendrix::platform {

namespace {

volatile std::sig_atomic_t terminal_fd = -1;
std::array<char, 256> terminal_bytes{};
volatile std::sig_atomic_t terminal_length = 0;

constexpr std::array<int, 4> caught{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void on_interrupt(int sig) {
  durable::remove_noted_files_now();
  if (terminal_fd >= 0 && terminal_length > 0) {
    const ssize_t ignored = ::write(terminal_fd, terminal_bytes.data(), static_cast<std::size_t>(terminal_length));
    (void)ignored;
  }
  // The signal is blocked while its handler runs, so the raised one arrives on return and the
  // parent sees a death by signal.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void install_interrupt_handlers() {
  for (int sig : caught) {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // Keeps a second interrupt from breaking into the cleanup of the first.
    for (int other : caught) sigaddset(&action.sa_mask, other);
    ::sigaction(sig, &action, nullptr);
  }
}

void ignore_broken_pipes_and_size_limits() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void restore_terminal_on_interrupt(native_file fd, std::string_view bytes) {
  // Zero during the copy and set last, so an interrupt in between writes no half-copied bytes.
  // More than 256 bytes leave it at zero.
  terminal_length = 0;
  if (bytes.size() > terminal_bytes.size()) return;
  std::memcpy(terminal_bytes.data(), bytes.data(), bytes.size());
  terminal_fd = fd;
  terminal_length = static_cast<std::sig_atomic_t>(bytes.size());
}

}  // namespace quendrix::platform
