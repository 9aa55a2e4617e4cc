// Between the host's byte strings and Windows: paths are UTF-8 inside the
// program and UTF-16 for the system's wide calls, and the system's errors
// are told in the same words the POSIX side uses where there is one, so that
// a sysop reads the same message on either host.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace quendrix::platform::win32 {

std::wstring wide(std::string_view utf8);
// A path for the wide file calls. One too long for Windows' classic limit
// (a screen name of 255 bytes makes one) is made absolute and given the
// "\\?\" prefix that lifts it.
std::wstring wide_path(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// The words for a system error code (GetLastError()).
std::string reason(DWORD error);

inline failure failed(const std::string& path, DWORD error) {
  return failure{path, path, reason(error), error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND};
}

// How long a file that another program holds open may keep the run
// waiting: a DOS emulator sending the callers screen to a caller keeps it
// open for as long as the screen takes to send, and a caller at 2400 bps
// takes a byte every 1/240 second. The time for `size` bytes at that speed
// and two seconds more, never less than three seconds nor more than a
// minute.
std::chrono::milliseconds patience_for_size(std::int64_t size);
// The same for the file at `path`, by its size on disk; three seconds when
// its size cannot be told.
std::chrono::milliseconds patience_for(const std::wstring& path);

// Whether an error means that another program holds the file open in a way
// that shuts this use out for now.
inline bool held_by_another(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Every file is opened sharing reading, writing and deletion, as a DOS
// program on the same disk expects to share it, and so that a file this run
// holds open can still be renamed over or removed.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens with sharing, waiting a while for a file another program holds open
// without sharing (a DOS emulator sending the screen to a caller). On
// failure `error` says why.
HANDLE open_shared(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags, DWORD& error);

// A file's identity on its volume, whatever path reached it.
struct file_identity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  friend bool operator==(const file_identity&, const file_identity&) = default;
};
bool identity_of(HANDLE h, file_identity& id);

}  // namespace quendrix::platform::win32
