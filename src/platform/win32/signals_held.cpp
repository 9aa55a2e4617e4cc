#include "platform/signals_held.h"

#include "platform/win32/interrupt_gate.h"

namespace quendrix::platform {

namespace win32 {

namespace {
struct gate {
  CRITICAL_SECTION section;
  gate() { ::InitializeCriticalSection(&section); }
};
}  // namespace

CRITICAL_SECTION& interrupt_gate() {
  static gate the_gate;
  return the_gate.section;
}

}  // namespace win32

// A critical section may be entered again by the thread that holds it, so
// sections nest; the handler gets through when the outermost one ends.
signals_held::signals_held() { ::EnterCriticalSection(&win32::interrupt_gate()); }

signals_held::~signals_held() { ::LeaveCriticalSection(&win32::interrupt_gate()); }

}  // namespace quendrix::platform
