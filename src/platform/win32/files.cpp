#include "platform/files.h"

#include <thread>
#include <utility>

#include "platform/directory.h"
#include "platform/win32/windows_text.h"

namespace quendrix::platform {

using win32::failed;

namespace {

// The lock that keeps runs apart lies on one byte far past the end of any
// tally: Windows locks are enforced on reads too, and the tally itself must
// stay readable to every program while a run holds it.
constexpr std::uint64_t lock_offset = std::uint64_t{1} << 62;

// Windows takes the offset in two halves: 5 GiB, 0x140000000, becomes low 0x40000000 and high 1.
OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// Up to `n` bytes at `offset`; fewer only at the end of the file.
std::optional<failure> read_into(const file& f, std::int64_t offset, char* data, std::size_t n, std::size_t& got) {
  // Counts what has arrived so far, also when a later read fails.
  got = 0;
  while (got < n) {
    // ReadFile counts in a DWORD; without the cap a request of 4 GiB would be cut to 0.
    const auto want = static_cast<DWORD>(std::min<std::size_t>(n - got, 1U << 30));
    DWORD r = 0;
    OVERLAPPED at = at_offset(offset + static_cast<std::int64_t>(got));
    if (!::ReadFile(f.native(), data + got, want, &r, &at)) {
      const DWORD error = ::GetLastError();
      // A read at an explicit offset can report the end of the file as an error, which here is no
      // failure.
      if (error == ERROR_HANDLE_EOF) break;
      return failed(f.path(), error);
    }
    if (r == 0) break;
    got += r;
  }
  return std::nullopt;
}

}  // namespace

file& file::operator=(file&& other) noexcept {
  // Without this test, assigning a file to itself would leave it with a closed handle.
  if (this != &other) {
    if (handle_ != no_file) ::CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, no_file);
    path_ = std::move(other.path_);
  }
  return *this;
}

file::~file() {
  if (handle_ != no_file) ::CloseHandle(handle_);
}

result<std::string> read_whole(const file& f) {
  std::string data;
  char buffer[64 * 1024];
  // Reads until nothing more comes instead of asking for the size first, so bytes appended
  // meanwhile are taken in too.
  for (std::int64_t at = 0;;) {
    std::size_t got = 0;
    if (auto why = read_into(f, at, buffer, sizeof buffer, got)) return *why;
    if (got == 0) return data;
    data.append(buffer, got);
    at += static_cast<std::int64_t>(got);
  }
}

// The result is shorter than `n` near the end: offset 8 and `n` 4 in a file of 10 bytes give 2
// bytes, and an offset past the end gives none.
result<std::string> read_at(const file& f, std::int64_t offset, std::size_t n) {
  std::string data(n, '\0');
  std::size_t got = 0;
  if (auto why = read_into(f, offset, data.data(), n, got)) return *why;
  data.resize(got);
  return data;
}

result<std::int64_t> size_of(const file& f) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.native(), &size)) return failed(f.path(), ::GetLastError());
  return static_cast<std::int64_t>(size.QuadPart);
}

result<file_stamp> stamp_of(const file& f) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(f.native(), &info)) return failed(f.path(), ::GetLastError());
  const auto size =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                               info.ftLastWriteTime.dwLowDateTime);
  return file_stamp{size, ticks * 100, info.nNumberOfLinks};  // in units of 100 ns
}

std::int64_t file_clock_now_ns() {
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return ticks * 100;  // in units of 100 ns, as stamp_of's
}

result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer) {
  DWORD r = 0;
  const auto want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
  if (!::ReadFile(f.native(), buffer.data(), want, &r, nullptr)) {
    const DWORD error = ::GetLastError();
    // A pipe whose writer has closed it counts as ended, like a file. Zero therefore means the
    // end, unless the buffer itself was empty.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
    return failed(f.path(), error);
  }
  return static_cast<std::size_t>(r);
}

// A place past the end is accepted, and the next read there finds nothing; a negative offset is
// refused.
std::optional<failure> seek(const file& f, std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  if (::SetFilePointerEx(f.native(), to, nullptr, FILE_BEGIN)) return std::nullopt;
  return failure{f.path(), f.path(), "cannot go to byte " + std::to_string(offset)};
}

std::optional<failure> lock_exclusively(const directory& d, std::string_view name, file& f,
                                        std::chrono::milliseconds patience) {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + patience;
  for (;;) {
    OVERLAPPED at = at_offset(static_cast<std::int64_t>(lock_offset));
    // Failing at once instead of blocking leaves the waiting to this loop, which can then keep to
    // `patience`.
    if (::LockFileEx(f.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      // Another run may have put a new file under the name while we
      // waited; then the lock we hold guards nothing.
      auto same = d.still_names(name, f);
      if (!same) return same.error();
      if (*same) return std::nullopt;
      auto reopened = d.open_for_update(name, links::refuse);
      if (!reopened) return reopened.error();
      // The assignment closes the old handle, and its lock goes with it; the new file must then be
      // locked and checked in turn.
      f = std::move(*reopened);
      continue;
    }
    const DWORD error = ::GetLastError();
    // These two errors mean that the byte is locked elsewhere; any other ends the wait at once.
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return failed(f.path(), error);
    // Looked at only after a refusal, so a patience of zero still makes one attempt.
    if (clock::now() >= give_up) return failure{f.path(), f.path(), std::string(lock_held_elsewhere)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

result<bool> locked_elsewhere(const file& f) {
  // Windows cannot ask who holds a lock: the byte is locked and at once
  // unlocked again. A run that tries for it meanwhile tries again 20 ms later.
  OVERLAPPED at = at_offset(static_cast<std::int64_t>(lock_offset));
  if (::LockFileEx(f.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    OVERLAPPED again = at_offset(static_cast<std::int64_t>(lock_offset));
    ::UnlockFileEx(f.native(), 0, 1, 0, &again);
    return false;
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return true;
  return failed(f.path(), error);
}

}  // namespace quendrix::platform
