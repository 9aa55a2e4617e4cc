#include "platform/interrupts.h"

#include <array>
#include <atomic>
#include <cstring>

#include "platform/win32/interrupt_gate.h"

namespace quendrix::platform {

namespace {

// Fixed storage the handler can read without allocating. A run has at most
// two temporary files at once (the tally and the screen of a reset).
constexpr std::size_t slot_size = 32768;  // the longest path Windows allows
struct slot {
  std::atomic<bool> used{false};
  std::array<wchar_t, slot_size> path{};
  std::array<char, slot_size> utf8{};  // to tell which one to forget
};
std::array<slot, 4> temp_files;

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
  for (auto& s : temp_files)
    if (s.used) ::DeleteFileW(s.path.data());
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

void remove_on_interrupt(const std::string& path) {
  if (path.size() >= slot_size) return;
  const std::wstring name = win32::wide_path(path);
  if (name.size() >= slot_size) return;
  for (auto& s : temp_files) {
    if (!s.used) {
      std::memcpy(s.path.data(), name.c_str(), (name.size() + 1) * sizeof(wchar_t));
      std::memcpy(s.utf8.data(), path.c_str(), path.size() + 1);
      s.used = true;
      return;
    }
  }
}

void forget_on_interrupt(const std::string& path) {
  for (auto& s : temp_files)
    if (s.used && path == s.utf8.data()) s.used = false;
}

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
