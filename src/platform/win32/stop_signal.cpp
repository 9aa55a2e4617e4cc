#include "platform/stop_signal.h"

#include <atomic>

#include "platform/win32/windows_text.h"

namespace quendrix::platform {

namespace {

std::atomic<bool> asked{false};
// Set when a stop is asked, so that a wait that began just before still
// wakes up.
HANDLE wake = nullptr;

BOOL WINAPI on_stop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      asked = true;
      ::SetEvent(wake);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process once this returns: it waits instead while
      // the runner finishes the request in hand and exits by itself.
      asked = true;
      ::SetEvent(wake);
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

stop_signal::stop_signal() {
  wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Called before the run's own interrupt handler, which it keeps from
  // ending the process.
  ::SetConsoleCtrlHandler(on_stop, TRUE);
}

stop_signal& stop_signal::catch_stops() {
  static stop_signal the_one;
  return the_one;
}

bool stop_signal::requested() const { return asked; }

std::intptr_t stop_signal::waitable() const { return reinterpret_cast<std::intptr_t>(wake); }

bool stop_signal::wait(std::chrono::milliseconds pause) const {
  if (requested()) return true;
  ::WaitForSingleObject(wake, static_cast<DWORD>(pause.count()));
  return requested();
}

}  // namespace quendrix::platform
