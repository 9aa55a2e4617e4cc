#include "platform/directory_entries.h"

#include <thread>

#include "platform/win32/windows_text.h"

namespace quendrix::platform {

using win32::failed;
using win32::wide;
using win32::wide_path;

namespace {

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A target that another program holds open cannot be replaced; Windows says
// "access denied" for it as for a file that may not be written. A target
// that is not read-only, refused that way, is taken to be held open, and
// is waited for as long as a caller's screen takes to send.
bool held_open(const std::wstring& to, DWORD error) {
  if (win32::held_by_another(error)) return true;
  if (error != ERROR_ACCESS_DENIED) return false;
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// MoveFileExW replaces the target in one step, and with write-through
// returns only once the rename is on the disk: the flush of the directory
// that a POSIX host needs.
DWORD move_durably(const std::string& from, const std::string& to) {
  const std::wstring source = wide_path(from);
  const std::wstring target = wide_path(to);
  const auto give_up = std::chrono::steady_clock::now() + win32::patience_for(target);
  for (;;) {
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = ::GetLastError();
    if (!held_open(target, error) || std::chrono::steady_clock::now() >= give_up) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

std::optional<failure> rename_durably(const std::string& from, const std::string& to) {
  if (const DWORD error = move_durably(from, to)) return failed(to, error);
  return std::nullopt;
}

std::optional<failure> rename_durably_unless_done(const std::string& from, const std::string& to) {
  if (const DWORD error = move_durably(from, to)) {
    if (missing(error) && ::GetFileAttributesW(wide_path(to).c_str()) != INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return failed(to, error);
  }
  return std::nullopt;
}

// Windows keeps no separate directory to flush: a removal is as durable as
// the file system's own journal of names makes it.
std::optional<failure> remove_durably(const std::string& path) { return remove_file(path); }

// Nor is there a directory to flush for a new name: the file's own flush
// carries it.
std::optional<failure> make_name_durable(const std::string&) { return std::nullopt; }

std::optional<failure> remove_file(const std::string& path) {
  if (!::DeleteFileW(wide_path(path).c_str())) {
    const DWORD error = ::GetLastError();
    if (missing(error)) return std::nullopt;
    return failed(path, error);
  }
  return std::nullopt;
}

result<bool> name_exists(const std::string& path) {
  if (::GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = ::GetLastError();
  if (missing(error) || error == ERROR_INVALID_NAME) return false;
  return failed(path, error);
}

}  // namespace quendrix::platform
