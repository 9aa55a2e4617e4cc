// Between the terminal and the interrupt handler on a POSIX host: the bytes
// that put the terminal back into its normal state, kept where the handler
// can write them without allocating.
#pragma once

#include <string_view>

#include "platform/native_file.h"

namespace quendrix::platform {

void restore_terminal_on_interrupt(native_file to, std::string_view bytes);

}  // namespace quendrix::platform
