/*
 * Watches one directory through overlapped ReadDirectoryChangesW calls and hands a waiting caller
 * the names that changed. `open` gathers the directory handle, a named mutex and an event in a
 * heap-held `state`, and starts the first read before it returns, so a change made before the
 * first `wait` is still reported. `wait` sleeps on that event and the stop signal together, turns
 * a finished read into a `wake`, and leaves the next read to the next call. The `reading` flag
 * carries an unfinished read from one call to another.
 */
#include "platform/directory_watch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/win32/windows_text.h"

namespace quendrix::platform {

using win32::narrow;
using win32::reason;
using win32::wide_path;

namespace {

// What a DOS program's creating, writing and closing of a file, and a
// rename into the directory, make Windows report.
constexpr DWORD watched = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_ATTRIBUTES;

// Sharing for deletion as well lets other programs rename or remove the directory while the watch
// holds it open.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

struct directory_watch::state {
  std::string directory;
  HANDLE dir = INVALID_HANDLE_VALUE;
  HANDLE changed = nullptr;  // set when a read of changes completes
  HANDLE guard = nullptr;    // held while this process watches the directory
  // Windows writes here and into `buffer` while a read is outstanding, so neither may move or be
  // freed until that read has ended.
  OVERLAPPED pending{};
  // Stays true when a wait times out, so that the next wait takes up the same read.
  bool reading = false;
  // ReadDirectoryChangesW demands a buffer aligned to a DWORD.
  alignas(DWORD) std::array<char, 16 * 1024> buffer{};

  ~state() {
    if (dir != INVALID_HANDLE_VALUE) {
      // Cancelling only asks for an end. The blocking GetOverlappedResult waits until Windows has
      // let go of `pending` and `buffer`, which are freed right after.
      if (reading) {
        ::CancelIo(dir);
        DWORD ignored = 0;
        ::GetOverlappedResult(dir, &pending, &ignored, TRUE);
      }
      ::CloseHandle(dir);
    }
    if (changed != nullptr) ::CloseHandle(changed);
    // With the last handle closed the mutex's name disappears, and another process can watch the
    // directory.
    if (guard != nullptr) ::CloseHandle(guard);
  }

  // Asks for the next changes; they arrive when `changed` is set.
  DWORD start_reading() {
    // The structure still holds the last read's outcome, so each read starts from a cleared one.
    pending = OVERLAPPED{};
    pending.hEvent = changed;
    if (!::ReadDirectoryChangesW(dir, buffer.data(), static_cast<DWORD>(buffer.size()), FALSE, watched, nullptr,
                                 &pending, nullptr))
      return ::GetLastError();
    reading = true;
    return 0;
  }
};

// Any early return destroys `s`, which closes whatever had been opened by then.
result<directory_watch, directory_watch::open_failure> directory_watch::open(const std::string& directory) {
  auto s = std::make_unique<state>();
  s->directory = directory;
  // Backup semantics are what let CreateFileW open a directory; the overlapped flag lets `wait`
  // sleep with a time limit instead of blocking in the read.
  s->dir = ::CreateFileW(wide_path(directory).c_str(), FILE_LIST_DIRECTORY, share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (s->dir == INVALID_HANDLE_VALUE) return open_failure(failure{directory, directory, reason(::GetLastError())});
  // One runner a directory: a lock named after the directory's identity on
  // its volume, whatever path each runner gave.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(s->dir, &info))
    return open_failure(failure{directory, directory, reason(::GetLastError())});
  // The Global prefix makes the name visible across login sessions. Serial 10, high index 0 and
  // low index 42 give a name ending in "watch-10-0-42".
  const std::wstring guard_name = L"Global\\quendrix-watch-" + std::to_wstring(info.dwVolumeSerialNumber) + L"-" +
                                  std::to_wstring(info.nFileIndexHigh) + L"-" + std::to_wstring(info.nFileIndexLow);
  // The mutex is never owned: its mere existence is the claim on the directory.
  s->guard = ::CreateMutexW(nullptr, FALSE, guard_name.c_str());
  if (s->guard == nullptr) return open_failure(failure{directory, directory, reason(::GetLastError())});
  // CreateMutexW also succeeds for a name in use, and only the last error tells, so no other
  // Windows call may come between.
  if (::GetLastError() == ERROR_ALREADY_EXISTS)
    return open_failure{failure{directory, directory, "another quendrix --watch answers requests here"}, true};
  s->changed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (s->changed == nullptr)
    return open_failure(failure{directory, directory, "cannot watch it: " + reason(::GetLastError())});
  if (const DWORD error = s->start_reading())
    return open_failure(failure{directory, directory, "cannot watch it: " + reason(error)});
  return directory_watch(std::move(s));
}

directory_watch::directory_watch(std::unique_ptr<state> s) : state_(std::move(s)) {}

// Only the pointer changes hands, so an outstanding read keeps its buffer. The watch moved from
// has no state left, and `wait` must not be called on it.
directory_watch::directory_watch(directory_watch&& other) noexcept = default;

directory_watch& directory_watch::operator=(directory_watch&& other) noexcept = default;

directory_watch::~directory_watch() = default;

// ReadDirectoryChangesW reports what happens inside the directory, not to
// the directory itself.
bool directory_watch::tells_when_moved() { return false; }

// A stop request is looked for both before and after the sleep, so it wins over a change or a
// timeout that comes at the same moment.
directory_watch::wake directory_watch::wait(const stop_signal& stop, std::optional<std::chrono::milliseconds> timeout) {
  using reason_for = wake::reason;
  state& s = *state_;
  const auto deadline = timeout ? std::optional(std::chrono::steady_clock::now() + *timeout) : std::nullopt;
  for (;;) {
    if (stop.requested()) return wake{reason_for::stop, {}, false, {}};
    if (!s.reading) {
      if (const DWORD error = s.start_reading())
        return wake{reason_for::failed, {}, false, "watching: " + reason(error)};
    }
    DWORD wait_ms = INFINITE;
    if (deadline) {
      // Rounding up keeps the wait from ending early: 0.4 ms left becomes 1 ms. A deadline already
      // past gives 0, which still picks up a finished read.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      wait_ms = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    }
    // The order matters: WAIT_OBJECT_0 below stands for the first handle, the finished read.
    const std::array<HANDLE, 2> handles{s.changed, reinterpret_cast<HANDLE>(stop.waitable())};
    const DWORD ready = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait_ms);
    if (ready == WAIT_FAILED) return wake{reason_for::failed, {}, false, "waiting: " + reason(::GetLastError())};
    if (stop.requested()) return wake{reason_for::stop, {}, false, {}};
    if (ready == WAIT_TIMEOUT) return wake{reason_for::timeout, {}, false, {}};
    if (ready != WAIT_OBJECT_0) continue;

    DWORD n = 0;
    const BOOL done = ::GetOverlappedResult(s.dir, &s.pending, &n, FALSE);
    // Cleared whether the read succeeded or not, so that the next call starts a new one.
    s.reading = false;
    ::ResetEvent(s.changed);
    if (!done) {
      const DWORD error = ::GetLastError();
      // Windows could not list the changes. The `true` marks a wake whose names are lost, as for
      // the read of no bytes below.
      if (error == ERROR_NOTIFY_ENUM_DIR) return wake{reason_for::changed, {}, true, {}};
      if (error == ERROR_ACCESS_DENIED || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return wake{reason_for::gone, {}, false, {}};
      return wake{reason_for::failed, {}, false, "reading its changes: " + reason(error)};
    }
    // No bytes: more changed than the buffer holds.
    if (n == 0) return wake{reason_for::changed, {}, true, {}};
    wake w{reason_for::changed, {}, false, {}};
    // The buffer holds a chain of records, each giving the distance from its own start to the
    // next; zero marks the last.
    for (DWORD at = 0;;) {
      FILE_NOTIFY_INFORMATION event{};
      std::memcpy(&event, s.buffer.data() + at, sizeof event - sizeof event.FileName);
      const auto* name =
          reinterpret_cast<const wchar_t*>(s.buffer.data() + at + offsetof(FILE_NOTIFY_INFORMATION, FileName));
      // The length is in bytes and no null ends the name: "JOB.TXT" comes with 14 and makes 7
      // characters. A name reported twice is listed twice.
      w.names.push_back(narrow(std::wstring_view(name, event.FileNameLength / sizeof(wchar_t))));
      if (event.NextEntryOffset == 0) break;
      at += event.NextEntryOffset;
    }
    return w;
  }
}

}  // namespace quendrix::platform
