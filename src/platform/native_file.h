// The host's own handle of an open file, pipe or terminal: a descriptor on a
// POSIX host, a HANDLE on Windows. Only src/platform/ looks inside one.
#pragma once

namespace quendrix::platform {

#ifdef _WIN32
using native_file = void*;  // a HANDLE
inline constexpr native_file no_file = nullptr;
#else
using native_file = int;  // a file descriptor
inline constexpr native_file no_file = -1;
#endif

}  // namespace quendrix::platform
