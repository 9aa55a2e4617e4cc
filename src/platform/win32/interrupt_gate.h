// Between the interrupt handler, the sections that hold interrupts back and
// the console on Windows. A console control event (Ctrl-C, Ctrl-Break,
// closing the window, logging off, shutting down) is handled on a thread of
// its own, so the gate is a lock: a section that holds interrupts holds it,
// and the handler takes it before it stops the run, so that it never stops
// the run in the middle of a section.
#pragma once

#include "platform/win32/windows_text.h"

namespace quendrix::platform::win32 {

CRITICAL_SECTION& interrupt_gate();

// Where the console's cursor goes and which colours it keeps when the run is
// interrupted: the console tidy, as the run's end leaves it. `scroll` when
// that line is below the last row and the console must scroll up for it.
void restore_console_on_interrupt(HANDLE console, COORD at, WORD attributes, bool scroll);

}  // namespace quendrix::platform::win32
