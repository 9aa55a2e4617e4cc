#include "console/terminal.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/win32/interrupt_gate.h"

namespace quendrix::console {

namespace {

// Held while the console is drawn, so that an interrupt's tidying never
// comes between the cells of one frame.
class drawing {
 public:
  drawing() { ::EnterCriticalSection(&platform::win32::interrupt_gate()); }
  ~drawing() { ::LeaveCriticalSection(&platform::win32::interrupt_gate()); }
  drawing(const drawing&) = delete;
  drawing& operator=(const drawing&) = delete;
};

}  // namespace

// The console window's own screen buffer: the model's 80 by 25 cells are
// drawn at the window's top-left corner, as much of them as the window
// shows. The PC's attribute byte is the console's: foreground in bits 0-3,
// background in bits 4-6. Bit 7, the PC's blink, would be a bright
// background on the console, and is left out; the console cannot blink.
struct terminal::state {
  HANDLE out = INVALID_HANDLE_VALUE;
  COORD origin{};   // the window's top-left cell in the buffer
  int columns = 0;  // of the model, that the window shows
  int rows = 0;
  WORD normal = 0;  // the colours the console had, and gets back
  bool started = false;

  [[nodiscard]] COORD place(int col, int row) const {
    return COORD{static_cast<SHORT>(origin.X + col - 1), static_cast<SHORT>(origin.Y + row - 1)};
  }

  void draw_rows(const screen& s, int first, int last) const {
    std::array<CHAR_INFO, static_cast<std::size_t>(console::columns * console::rows)> cells{};
    const int width = columns;
    for (int row = first; row <= last; ++row)
      for (int col = 1; col <= width; ++col) {
        const cell& c = s.at(col, row);
        CHAR_INFO& to = cells[static_cast<std::size_t>((row - first) * width + (col - 1))];
        to.Char.UnicodeChar = static_cast<WCHAR>(platform::cp437[c.ch]);
        to.Attributes = static_cast<WORD>(c.attr & 0x7F);
      }
    const COORD place_in_cells{0, 0};
    const COORD size{static_cast<SHORT>(width), static_cast<SHORT>(last - first + 1)};
    SMALL_RECT region{origin.X, static_cast<SHORT>(origin.Y + first - 1), static_cast<SHORT>(origin.X + width - 1),
                      static_cast<SHORT>(origin.Y + last - 1)};
    ::WriteConsoleOutputW(out, cells.data(), size, place_in_cells, &region);
  }

  // Where the cursor goes at the end: column 1 of a fresh line below
  // everything drawn, or below the cursor's row if that is lower; past the
  // window's last row the console moves on one line for it.
  void tidy_place(const screen& s, COORD& at, bool& scroll) const {
    const int last_row = std::max(rows, 1);
    const int below_drawn = s.last_drawn_row(columns, rows) + 1;
    const int fresh = std::max(below_drawn, std::clamp(s.cursor_row(), 1, last_row));
    scroll = fresh > last_row;
    at = place(1, std::min(fresh, last_row));
  }
};

std::optional<terminal> terminal::open_controlling() {
  HANDLE out = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return std::nullopt;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(out, &info)) {
    ::CloseHandle(out);
    return std::nullopt;
  }
  auto s = std::make_unique<state>();
  s->out = out;
  s->origin = COORD{info.srWindow.Left, info.srWindow.Top};
  s->columns = std::clamp(info.srWindow.Right - info.srWindow.Left + 1, 0, console::columns);
  s->rows = std::clamp(info.srWindow.Bottom - info.srWindow.Top + 1, 0, console::rows);
  s->normal = info.wAttributes;
  return terminal(std::move(s));
}

terminal::terminal(std::unique_ptr<state> s) : state_(std::move(s)) {}

terminal::terminal(terminal&& other) noexcept = default;

terminal::~terminal() {
  if (state_) ::CloseHandle(state_->out);
}

bool terminal::is(platform::native_file other) const {
  // Standard output is this console when it is a console screen buffer at
  // all: a process has one console.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return other != nullptr && other != INVALID_HANDLE_VALUE && ::GetConsoleScreenBufferInfo(other, &info) != 0;
}

void terminal::show(screen& s) {
  const drawing holding;
  state& t = *state_;
  if (!t.started) {
    // A clear window in the console's own colours first, as a terminal's
    // first frame clears it.
    DWORD done = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(t.out, &info)) {
      const SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
      for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
        const COORD from{info.srWindow.Left, y};
        ::FillConsoleOutputCharacterW(t.out, L' ', static_cast<DWORD>(width), from, &done);
        ::FillConsoleOutputAttribute(t.out, t.normal, static_cast<DWORD>(width), from, &done);
      }
    }
  }
  if (t.columns > 0 && t.rows > 0) {
    // Runs of changed rows, each in one call.
    for (int row = 1; row <= t.rows; ++row) {
      if (t.started && !s.row_changed(row)) continue;
      int last = row;
      while (last < t.rows && (!t.started || s.row_changed(last + 1))) ++last;
      t.draw_rows(s, row, last);
      row = last;
    }
  }
  t.started = true;
  s.forget_changes();
  for (int rang = s.take_bells(); rang > 0; --rang) {
    DWORD written = 0;
    ::WriteConsoleW(t.out, L"\a", 1, &written, nullptr);
  }
  const int col = std::clamp(s.cursor_col(), 1, std::max(t.columns, 1));
  const int row = std::clamp(s.cursor_row(), 1, std::max(t.rows, 1));
  ::SetConsoleCursorPosition(t.out, t.place(col, row));

  COORD at{};
  bool scroll = false;
  t.tidy_place(s, at, scroll);
  platform::win32::restore_console_on_interrupt(t.out, at, t.normal, scroll);
}

void terminal::tidy(const screen& s) {
  const drawing holding;
  const state& t = *state_;
  COORD at{};
  bool scroll = false;
  t.tidy_place(s, at, scroll);
  ::SetConsoleTextAttribute(t.out, t.normal);
  ::SetConsoleCursorPosition(t.out, at);
  if (scroll) {
    DWORD written = 0;
    ::WriteConsoleW(t.out, L"\n", 1, &written, nullptr);
  }
  // Nothing left to tidy should an interrupt come now.
  platform::win32::restore_console_on_interrupt(nullptr, at, t.normal, false);
}

}  // namespace quendrix::console
