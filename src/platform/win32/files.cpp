#include "platform/files.h"

#include <random>
#include <thread>
#include <utility>

#include "platform/directory_entries.h"
#include "platform/interrupts.h"
#include "platform/signals_held.h"
#include "platform/win32/windows_text.h"
#include "platform/write_all.h"

namespace quendrix::platform {

using win32::failed;
using win32::reason;
using win32::wide;
using win32::wide_path;

namespace {

// Every file is opened sharing reading, writing and deletion, as a DOS
// program on the same disk expects to share it, and so that a file this run
// holds open can still be renamed over or removed.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The lock that keeps runs apart lies on one byte far past the end of any
// tally: Windows locks are enforced on reads too, and the tally itself must
// stay readable to every program while a run holds it.
constexpr std::uint64_t lock_offset = std::uint64_t{1} << 62;

constexpr std::string_view is_a_directory = "Is a directory";

// Why a file of this kind is refused: only files on a disk hold the board's
// data, and anything else (a pipe, a device such as NUL or COM1) could block
// the run or feed it bytes for ever.
std::string not_a_disk_file(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "Is a named pipe (FIFO), not a regular file";
  if (type == FILE_TYPE_CHAR) return "Is a character device, not a regular file";
  return "Is not a regular file";
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash == 0 || (slash == 2 && path[1] == ':') ? slash + 1 : slash);
}

// Opens with sharing, waiting a while for a file another program holds
// open without sharing (a DOS emulator sending the screen to a caller).
HANDLE open_shared(const std::wstring& path, DWORD access, DWORD disposition, DWORD& error) {
  const auto give_up = std::chrono::steady_clock::now() + win32::patience_for(path);
  for (;;) {
    HANDLE h = ::CreateFileW(path.c_str(), access, share_all, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = ::GetLastError();
    if (!win32::held_by_another(error) || std::chrono::steady_clock::now() >= give_up) return h;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

result<file> open_existing(const std::string& path, DWORD access) {
  const std::wstring name = wide_path(path);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return failure{path, path, std::string(is_a_directory)};
  DWORD error = 0;
  HANDLE h = open_shared(name, access, OPEN_EXISTING, error);
  if (h == INVALID_HANDLE_VALUE) return failed(path, error);
  file f(h, path);
  const DWORD type = ::GetFileType(h);
  if (type != FILE_TYPE_DISK) return failure{path, path, not_a_disk_file(type)};
  return f;
}

OVERLAPPED at_offset(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// Up to `n` bytes at `offset`; fewer only at the end of the file.
std::optional<failure> read_into(const file& f, std::int64_t offset, char* data, std::size_t n, std::size_t& got) {
  got = 0;
  while (got < n) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(n - got, 1U << 30));
    DWORD r = 0;
    OVERLAPPED at = at_offset(offset + static_cast<std::int64_t>(got));
    if (!::ReadFile(f.native(), data + got, want, &r, &at)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return failed(f.path(), error);
    }
    if (r == 0) break;
    got += r;
  }
  return std::nullopt;
}

// A new, empty file of our own in the directory of `target`, named
// QDXnnnnn.TMP: short and fixed in shape, and a valid DOS name should the
// board's DOS ever see it. Noted for removal on an interrupt.
result<file> create_temporary_beside(const std::string& target) {
  const auto slash = target.find_last_of("\\/");
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  constexpr std::string_view letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // An interrupt between making the file and noting it would leave it.
  const signals_held noting;
  std::random_device random;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    std::string name = "QDX";
    std::size_t n = random();
    for (int i = 0; i < 5; ++i, n /= letters.size()) name += letters[n % letters.size()];
    std::string temp = dir + name + ".TMP";
    HANDLE h = ::CreateFileW(wide_path(temp).c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      remove_on_interrupt(temp);
      return file(h, std::move(temp));
    }
    error = ::GetLastError();
  }
  return failure{target, target, "cannot create a file in " + directory_of(target) + ": " + reason(error)};
}

std::optional<failure> flush(const file& f, const std::string& path) {
  if (!::FlushFileBuffers(f.native())) return failure{path, f.path(), reason(::GetLastError())};
  return std::nullopt;
}

struct identity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  friend bool operator==(const identity&, const identity&) = default;
};

std::optional<identity> identity_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace

file& file::operator=(file&& other) noexcept {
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

result<file> open_for_reading(const std::string& host_path) { return open_existing(host_path, GENERIC_READ); }

result<file> open_for_update(const std::string& host_path) {
  return open_existing(host_path, GENERIC_READ | GENERIC_WRITE);
}

result<std::string> read_whole(const file& f) {
  std::string data;
  char buffer[64 * 1024];
  for (std::int64_t at = 0;;) {
    std::size_t got = 0;
    if (auto why = read_into(f, at, buffer, sizeof buffer, got)) return *why;
    if (got == 0) return data;
    data.append(buffer, got);
    at += static_cast<std::int64_t>(got);
  }
}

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

result<std::optional<file>> create_new(const std::string& host_path) {
  HANDLE h = ::CreateFileW(wide_path(host_path).c_str(), GENERIC_READ | GENERIC_WRITE, share_all, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::optional<file>();
    return failed(host_path, error);
  }
  return std::optional<file>(file(h, host_path));
}

result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer) {
  DWORD r = 0;
  const auto want = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), 1U << 30));
  if (!::ReadFile(f.native(), buffer.data(), want, &r, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0};
    return failed(f.path(), error);
  }
  return static_cast<std::size_t>(r);
}

std::optional<failure> seek(const file& f, std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  if (::SetFilePointerEx(f.native(), to, nullptr, FILE_BEGIN)) return std::nullopt;
  return failure{f.path(), f.path(), "cannot go to byte " + std::to_string(offset)};
}

std::optional<failure> write_durably_at(const file& f, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto why = write_all(f.native(), data, f.path(), offset)) return why;
  return flush(f, f.path());
}

std::optional<failure> truncate(const file& f, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (!::SetFileInformationByHandle(f.native(), FileEndOfFileInfo, &end, sizeof end))
    return failed(f.path(), ::GetLastError());
  return std::nullopt;
}

result<replacement> replacement::beside(const std::string& host_path) {
  const std::wstring name = wide_path(host_path);
  // A name longer than any Windows file system holds (255 characters) is
  // refused here, before anything is written, whatever the disk below says.
  const auto slash = name.find_last_of(L"\\/");
  if (name.size() - (slash == std::wstring::npos ? 0 : slash + 1) > 255)
    return failed(host_path, ERROR_FILENAME_EXCED_RANGE);
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failure{host_path, host_path, std::string(is_a_directory)};
    // The old file must be one we may write, as when opening it to write.
    DWORD error = 0;
    HANDLE probe = open_shared(name, GENERIC_WRITE, OPEN_EXISTING, error);
    if (probe == INVALID_HANDLE_VALUE) return failed(host_path, error);
    const DWORD type = ::GetFileType(probe);
    ::CloseHandle(probe);
    if (type != FILE_TYPE_DISK) return failure{host_path, host_path, not_a_disk_file(type)};
  } else {
    const DWORD error = ::GetLastError();
    // A name too long, a directory that is not there: opening it would fail.
    if (error != ERROR_FILE_NOT_FOUND) return failed(host_path, error);
  }
  auto created = create_temporary_beside(host_path);
  if (!created) return failure{host_path, host_path, created.error().reason};
  const std::string temp = created->path();
  return replacement(host_path, temp, std::move(*created));
}

replacement::replacement(std::string target, std::string temp, file f)
    : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(f)) {}

replacement::replacement(replacement&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)),
      done_(std::exchange(other.done_, true)) {}

replacement::~replacement() { discard(); }

void replacement::discard() {
  if (done_) return;
  done_ = true;
  // Shared for deletion, the open file goes once it is closed.
  ::DeleteFileW(wide_path(temp_).c_str());
  forget_on_interrupt(temp_);
}

std::optional<failure> replacement::write(std::string_view bytes) {
  if (auto why = write_all(file_.native(), bytes, temp_)) return failure{target_, temp_, why->reason};
  return std::nullopt;
}

std::optional<failure> replacement::commit() {
  // The new content (and its size) on disk before its name is.
  if (!::FlushFileBuffers(file_.native())) return failed(target_, ::GetLastError());
  if (auto why = rename_durably(temp_, target_)) return failure{target_, target_, why->reason};
  done_ = true;
  forget_on_interrupt(temp_);
  return std::nullopt;
}

std::optional<failure> replacement::make_durable() {
  if (!::FlushFileBuffers(file_.native())) return failure{target_, temp_, reason(::GetLastError())};
  // The target must be free to be renamed over: a program showing it now
  // is waited for here, before anything is decided.
  const std::wstring name = wide_path(target_);
  if (::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) {
    DWORD error = 0;
    HANDLE probe = open_shared(name, DELETE, OPEN_EXISTING, error);
    if (probe == INVALID_HANDLE_VALUE && error != ERROR_FILE_NOT_FOUND) return failure{target_, temp_, reason(error)};
    if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
  }
  return std::nullopt;
}

void replacement::hand_over() {
  done_ = true;
  forget_on_interrupt(temp_);
}

std::optional<failure> lock_exclusively(file& f, std::chrono::milliseconds patience) {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + patience;
  for (;;) {
    OVERLAPPED at = at_offset(static_cast<std::int64_t>(lock_offset));
    if (::LockFileEx(f.native(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      // Another run may have put a new file at the path while we waited;
      // then the lock we hold guards nothing.
      const auto held = identity_of(f.native());
      if (!held) return failed(f.path(), ::GetLastError());
      auto named = open_for_reading(f.path());
      if (!named) return named.error();
      const auto now = identity_of(named->native());
      if (!now) return failed(f.path(), ::GetLastError());
      if (*held == *now) return std::nullopt;
      auto reopened = open_for_update(f.path());
      if (!reopened) return reopened.error();
      f = std::move(*reopened);
      continue;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return failed(f.path(), error);
    if (clock::now() >= give_up) return failure{f.path(), f.path(), std::string(lock_held_elsewhere)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quendrix::platform
