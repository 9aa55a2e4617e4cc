#include "platform/durable.h"

#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "platform/new_file_name.h"
#include "platform/signals_held.h"
#include "platform/win32/windows_text.h"
#include "platform/write_all.h"
#include "tally/change_files.h"

namespace quendrix::platform::durable {

using win32::failed;
using win32::reason;
using win32::wide_path;

namespace {

// The files to remove should a console event end the run. The handler runs
// on a thread of its own, and reads fixed storage: room for as many as a
// run makes at once (tally/change_files.h).
constexpr std::size_t longest_path = 32768;  // the longest path Windows allows
struct noted_file {
  std::atomic<bool> used{false};
  std::array<wchar_t, longest_path> path{};
};
std::array<noted_file, tally::most_new_files_at_once> noted;

bool note(const std::wstring& path) {
  if (path.size() >= longest_path) return false;
  for (auto& n : noted) {
    if (!n.used) {
      std::memcpy(n.path.data(), path.c_str(), (path.size() + 1) * sizeof(wchar_t));
      n.used = true;
      return true;
    }
  }
  return false;
}

void forget(const std::wstring& path) {
  for (auto& n : noted)
    if (n.used && path == n.path.data()) n.used = false;
}

bool missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A target that another program holds open cannot be replaced; Windows says
// "access denied" for it as for a file that may not be written. A target
// that is not read-only, refused that way, is taken to be held open, and is
// waited for as long as a caller's screen takes to send.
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
DWORD move_durably(const std::wstring& source, const std::wstring& target) {
  const auto give_up = std::chrono::steady_clock::now() + win32::patience_for(target);
  for (;;) {
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD error = ::GetLastError();
    if (!held_open(target, error) || std::chrono::steady_clock::now() >= give_up) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The attributes a new version takes from the old one; read-only is not
// among them, since the old one could not have been replaced then.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

void remove_noted_files_now() noexcept {
  for (auto& n : noted)
    if (n.used) ::DeleteFileW(n.path.data());
}

std::optional<failure> write_at(const file& f, std::int64_t offset, std::string_view bytes) {
  return write_all(f.native(), bytes, f.path(), offset);
}

std::optional<failure> flush(const file& f) {
  if (!::FlushFileBuffers(f.native())) return failed(f.path(), ::GetLastError());
  return std::nullopt;
}

std::optional<failure> cut(const file& f, std::int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  if (!::SetFileInformationByHandle(f.native(), FileEndOfFileInfo, &end, sizeof end))
    return failed(f.path(), ::GetLastError());
  return std::nullopt;
}

// Windows keeps no separate directory to flush: a rename made with
// write-through is on the disk when it returns, and a new name or a removal
// is as durable as the file system's own journal of names makes it.
std::optional<failure> flush(const directory&) { return std::nullopt; }

std::optional<failure> rename(const directory& d, std::string_view from, std::string_view to, then_flush) {
  const std::string target = d.path_of(to);
  if (const DWORD error = move_durably(wide_path(d.path_of(from)), wide_path(target))) return failed(target, error);
  return std::nullopt;
}

std::optional<failure> remove(const directory& d, std::string_view name, then_flush) {
  const std::string shown = d.path_of(name);
  const std::wstring path = wide_path(shown);
  if (::DeleteFileW(path.c_str())) return std::nullopt;
  DWORD error = ::GetLastError();
  if (missing(error)) return std::nullopt;
  // An empty directory planted under the name goes too.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    if (::RemoveDirectoryW(path.c_str())) return std::nullopt;
    error = ::GetLastError();
  }
  return failed(shown, error);
}

// Windows files take the directory's access rules; there are no others'
// bits to take away.
std::optional<failure> close_to_others(const file&) { return std::nullopt; }

result<std::optional<created_file>> create(const directory& d, std::string_view name, openers) {
  const std::string shown = d.path_of(name);
  const signals_held noting;
  HANDLE h = ::CreateFileW(wide_path(shown).c_str(), GENERIC_READ | GENERIC_WRITE, win32::share_all, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::optional<created_file>();
    return failed(shown, error);
  }
  created_file made{file(h, shown), made_name(d, std::string(name))};
  if (!made.name.is_noted()) return not_noted(shown);
  return std::optional<created_file>(std::move(made));
}

made_name::made_name(directory d, std::string name)
    : dir_(std::move(d)), name_(std::move(name)), noted_(note(wide_path(dir_->path_of(name_)))) {}

void made_name::drop() {
  if (!dir_) return;
  const std::wstring path = wide_path(dir_->path_of(name_));
  forget(path);
  // Shared for deletion, a file still open goes once it is closed.
  ::DeleteFileW(path.c_str());
  dir_.reset();
}

void made_name::keep() {
  if (!dir_) return;
  forget(wide_path(dir_->path_of(name_)));
  dir_.reset();
}

std::optional<failure> wait_until_replaceable(const directory& d, std::string_view name) {
  const std::string shown = d.path_of(name);
  const std::wstring path = wide_path(shown);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  // A rename never replaces a read-only file: refused while nothing is
  // decided, as Quendrix never clears the attribute.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return failed(shown, ERROR_ACCESS_DENIED);
  DWORD error = 0;
  HANDLE probe = win32::open_shared(path, DELETE, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, error);
  if (probe == INVALID_HANDLE_VALUE) {
    if (missing(error)) return std::nullopt;
    return failed(shown, error);
  }
  ::CloseHandle(probe);
  return std::nullopt;
}

result<new_file> new_file::create(const directory& d, const file* like) {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (like != nullptr) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(like->native(), &info)) return failed(like->path(), ::GetLastError());
    if ((info.dwFileAttributes & kept_attributes) != 0) attributes = info.dwFileAttributes & kept_attributes;
  }
  std::random_device random;
  DWORD error = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && error == ERROR_FILE_EXISTS; ++attempt) {
    const std::string name = new_file_name_from(random());
    const signals_held noting;
    HANDLE h = ::CreateFileW(wide_path(d.path_of(name)).c_str(), GENERIC_READ | GENERIC_WRITE, win32::share_all,
                             nullptr, CREATE_NEW, attributes, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      new_file made(d, name, file(h, d.path_of(name)));
      if (!made.made_.is_noted()) return not_noted(made.handle().path());
      return made;
    }
    error = ::GetLastError();
  }
  return failure{d.path(), d.path(), "cannot create a file in " + d.path() + ": " + reason(error)};
}

std::optional<failure> replace_whole(const directory& d, std::string_view name, std::string_view temp_name,
                                     std::string_view bytes) {
  if (auto why = remove(d, temp_name, then_flush::no)) return why;
  const std::string temp = d.path_of(temp_name);
  HANDLE h = ::CreateFileW(wide_path(temp).c_str(), GENERIC_WRITE, win32::share_all, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return failure{d.path_of(name), temp, "cannot create " + std::string(temp_name) + ": " + reason(::GetLastError())};
  file f(h, temp);
  const auto give_up = [&](const failure& why) {
    f = file();
    ::DeleteFileW(wide_path(temp).c_str());
    return failure{d.path_of(name), temp, why.reason};
  };
  if (auto why = write_all(f.native(), bytes, temp)) return give_up(*why);
  // The content on the disk before the name that points to it.
  if (auto why = flush(f)) return give_up(*why);
  f = file();
  if (auto why = rename(d, temp_name, name, then_flush::yes)) {
    ::DeleteFileW(wide_path(temp).c_str());
    return why;
  }
  return std::nullopt;
}

}  // namespace quendrix::platform::durable
