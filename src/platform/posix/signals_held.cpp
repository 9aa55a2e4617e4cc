#include "platform/signals_held.h"

#include <signal.h>

#include <initializer_list>

namespace quendrix::platform {

namespace {
// A run is one thread; the mask before the outermost section.
int depth = 0;
sigset_t before_outermost;
}  // namespace

signals_held::signals_held() {
  if (depth++ > 0) return;
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held, sig);
  ::sigprocmask(SIG_BLOCK, &held, &before_outermost);
}

signals_held::~signals_held() {
  if (--depth > 0) return;
  ::sigprocmask(SIG_SETMASK, &before_outermost, nullptr);
}

}  // namespace quendrix::platform
