#include "platform/interrupts.h"

#include <array>
#include <atomic>
#include <cstring>

#include "platform/durable.h"
#include "platform/win32/interrupt_gate.h"

namespace quendrix::platform {

namespace {

struct console_restore {
  std::atomic<HANDLE> console{nullptr};
  std::atomic<SHORT> x{0};
  std::atomic<SHORT> y{0};
  std::atomic<WORD> attributes{0};
  std::atomic<bool> scroll{false};
};
console_restore console_tidy;

// What the run leaves when a control event stops it, as a POSIX run leaves
// it on SIGINT: no temporary file, the console tidy, and the exit code
// Windows gives a program that Ctrl-C ended.
[[noreturn]] void stop_now() {
  durable::remove_noted_files_now();
  if (HANDLE con = console_tidy.console.load(); con != nullptr) {
    ::SetConsoleTextAttribute(con, console_tidy.attributes.load());
    ::SetConsoleCursorPosition(con, COORD{console_tidy.x.load(), console_tidy.y.load()});
    if (console_tidy.scroll.load()) {
      DWORD written = 0;
      ::WriteConsoleW(con, L"\n", 1, &written, nullptr);
    }
  }
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  for (;;) ::Sleep(INFINITE);
}

BOOL WINAPI on_control_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // Waits for a section that holds interrupts back to end, and keeps the
  // run out of the next one (and off the console) while it cleans up. The
  // run itself is not suspended: it may hold a lock the cleanup needs.
  ::EnterCriticalSection(&win32::interrupt_gate());
  stop_now();
}

}  // namespace

void install_interrupt_handlers() {
  static_cast<void>(win32::interrupt_gate());
  ::SetConsoleCtrlHandler(on_control_event, TRUE);
}

void ignore_broken_pipes_and_size_limits() {}

namespace win32 {

void restore_console_on_interrupt(HANDLE console, COORD at, WORD attributes, bool scroll) {
  console_tidy.x = at.X;
  console_tidy.y = at.Y;
  console_tidy.attributes = attributes;
  console_tidy.scroll = scroll;
  console_tidy.console = console;
}

}  // namespace win32

}  // namespace quendrix::platform
