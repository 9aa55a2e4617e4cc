/*
 * Works on the entries of one directory through Windows calls. An open `directory` holds a handle
 * that keeps the directory in place, but entries are reached by full path, built by `path_of` from
 * the path it was opened with. Each name is checked by `name_problem` before it reaches the disk.
 * Opened files are judged by their handle as well as their name, and `still_names` and `is_at`
 * compare file identities instead of spellings.
 */
#include "platform/directory.h"

#include "platform/host_names.h"
#include "platform/win32/windows_text.h"

namespace quendrix::platform {

using win32::failed;
using win32::wide_path;

// Owned through a shared pointer; the handle closes when the last holder goes.
struct directory::state {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;
  ~state() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

namespace {

constexpr std::string_view is_a_directory = "Is a directory";

// A bare name: one entry of this directory, never a path to another, a
// stream of a file or a pattern.
bool is_bare(std::string_view name) {
  // The NUL byte needs its own search because the set given to `find_first_of` ends at its first
  // NUL. Inside a name it would cut the path short in the Windows calls.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:*?") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

failure not_bare(const std::string& path) { return failure{path, path, "is not a plain file name"}; }

// The longest name a Windows file system holds, in UTF-16 units. A longer
// one is refused before anything is done, whatever the disk below says.
constexpr std::size_t longest_name = 255;

// Why `name` cannot be one entry of the directory, if it cannot.
std::optional<failure> name_problem(std::string_view name, const std::string& shown) {
  if (!is_bare(name)) return not_bare(shown);
  // Measured on the converted name, whose count of UTF-16 units can differ from the bytes in
  // `name`.
  if (win32::wide(name).size() > longest_name) return failed(shown, ERROR_FILENAME_EXCED_RANGE);
  return std::nullopt;
}

// Anything with a drive or a leading separator counts: `C:SUB`, `\SUB` and `\\server\share` are
// used as they stand, while `SUB\X` goes below the directory.
bool absolute(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool missing(DWORD error) {
  // A name Windows cannot accept, such as one with a `|`, which `is_bare` lets through, cannot
  // exist, so it counts as missing and not as an error.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

// Why a file of this kind is refused: only files on a disk hold the board's
// data, and anything else (a pipe, a device such as NUL or COM1) could block
// the run or feed it bytes for ever.
std::string not_a_disk_file(DWORD type) {
  if (type == FILE_TYPE_PIPE) return "Is a named pipe (FIFO), not a regular file";
  if (type == FILE_TYPE_CHAR) return "Is a character device, not a regular file";
  return "Is not a regular file";
}

// The directory, held without sharing deletion so that nobody renames or
// removes it while the run works in it; where another program holds it in a
// way that forbids that, it is held sharing everything, as any program
// would.
result<directory::state*> opened_directory(const std::string& path) {
  // Only the opened name becomes `.`; the state keeps the empty path, so `path_of` adds no prefix.
  const std::wstring name = wide_path(path.empty() ? std::string(".") : path);
  HANDLE h = ::CreateFileW(name.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
    h = ::CreateFileW(name.c_str(), FILE_LIST_DIRECTORY, win32::share_all, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed(path, ::GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  // `FILE_FLAG_BACKUP_SEMANTICS` is needed to open a directory but opens plain files too, so the
  // kind is checked on the handle.
  if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(h);
    return failed(path, ERROR_DIRECTORY);
  }
  // The caller owns this pointer; `open` and `open_below` hand it to a shared pointer at once.
  return new directory::state{h, path};
}

// A handle's path with every link resolved, in the program's own form.
std::string final_path(HANDLE h) {
  std::wstring real(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
  // When the buffer is too small the call returns the size it needs, so one more try with that
  // much room follows. A failure returns 0 and ends in an empty string.
  if (n >= real.size()) {
    real.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
  }
  if (n == 0 || n >= real.size()) return {};
  real.resize(n);
  // Tested first, as it also begins with the shorter prefix. `\\?\UNC\server\share` becomes
  // `\\server\share`, and `\\?\C:\BOARD` becomes `C:\BOARD`.
  if (real.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    real = L"\\\\" + real.substr(8);
  } else if (real.rfind(L"\\\\?\\", 0) == 0) {
    real = real.substr(4);
  }
  std::string out = host::with_slashes(win32::narrow(real));
  // `C:/` keeps its slash, since `C:` alone means the current directory of that drive.
  if (out.size() > 3 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

result<directory> directory::open(const std::string& host_path) {
  auto s = opened_directory(host_path);
  if (!s) return s.error();
  return directory(std::shared_ptr<const state>(*s));
}

result<directory> directory::open_below(std::string_view relative) const {
  auto s = opened_directory(absolute(relative) ? std::string(relative) : path_of(relative));
  if (!s) return s.error();
  return directory(std::shared_ptr<const state>(*s));
}

const std::string& directory::path() const { return state_->path; }

std::string directory::path_of(std::string_view name) const {
  const std::string& dir = state_->path;
  // The current directory adds no prefix, and a path that ends in a separator gets no second one:
  // `C:\` and `A.DAT` give `C:\A.DAT`, as `C:\BOARD` gives `C:\BOARD\A.DAT`.
  if (dir.empty() || dir == ".") return std::string(name);
  if (dir.back() == '\\' || dir.back() == '/') return dir + std::string(name);
  return dir + "\\" + std::string(name);
}

native_file directory::native() const { return state_->handle; }

result<std::optional<std::string>> directory::find(std::string_view name) const {
  const std::string shown = path_of(name);
  if (auto problem = name_problem(name, shown)) return *problem;
  // Windows finds a name in any case; the entry says how the disk spells it.
  WIN32_FIND_DATAW found{};
  // This call takes patterns, so the check above matters: a `*` in the name would return some
  // other entry.
  HANDLE search = ::FindFirstFileW(wide_path(shown).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (missing(error)) return std::optional<std::string>();
    return failed(shown, error);
  }
  ::FindClose(search);
  return std::optional<std::string>(win32::narrow(found.cFileName));
}

result<std::vector<std::string>> directory::names() const {
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(wide_path(path_of("*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return failed(path(), ::GetLastError());
  std::vector<std::string> all;
  do {
    const std::string name = win32::narrow(found.cFileName);
    // These two stand for the directory itself and its parent, and `name_problem` would refuse
    // them.
    if (name != "." && name != "..") all.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return all;
}

result<entry_kind> directory::kind_of(std::string_view name) const {
  const std::string shown = path_of(name);
  if (auto problem = name_problem(name, shown)) return *problem;
  // Describes a link itself, not what it leads to.
  const DWORD attributes = ::GetFileAttributesW(wide_path(shown).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (missing(error)) return entry_kind::missing;
    return failed(shown, error);
  }
  // Comes before the directory test because a link to a directory carries both attributes.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return entry_kind::link;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return entry_kind::directory;
  return entry_kind::regular;
}

result<std::string> directory::link_target(std::string_view name) const {
  const std::string shown = path_of(name);
  if (auto problem = name_problem(name, shown)) return *problem;
  // Windows resolves the link itself: the target is where it really leads.
  HANDLE h = ::CreateFileW(wide_path(shown).c_str(), 0, win32::share_all, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed(shown, ::GetLastError());
  // The open above follows the link, so this is the end of a whole chain of links. A link that
  // leads nowhere has already failed there.
  std::string target = final_path(h);
  ::CloseHandle(h);
  if (target.empty()) return failed(shown, ERROR_PATH_NOT_FOUND);
  return target;
}

namespace {

result<file> open_existing(const directory& d, std::string_view name, DWORD access, links how) {
  const std::string shown = d.path_of(name);
  if (auto problem = name_problem(name, shown)) return *problem;
  const std::wstring path = wide_path(shown);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // When the attributes cannot be read, the open below is left to report the reason.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (how == links::refuse && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return failure{shown, shown, "Is a symbolic link, not a regular file"};
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return failure{shown, shown, std::string(is_a_directory)};
  }
  // With links refused, a link is opened as itself and its target stays untouched, so the check on
  // the handle can recognise it.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (how == links::refuse ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  DWORD error = 0;
  HANDLE h = win32::open_shared(path, access, OPEN_EXISTING, flags, error);
  if (h == INVALID_HANDLE_VALUE) return failed(shown, error);
  // From here `f` owns the handle, and every return below closes it.
  file f(h, shown);
  const DWORD type = ::GetFileType(h);
  if (type != FILE_TYPE_DISK) return failure{shown, shown, not_a_disk_file(type)};
  // Asked again on the handle because the entry may have changed since its attributes were read by
  // name.
  if (how == links::refuse) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return failed(shown, ::GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      return failure{shown, shown, "Is a symbolic link, not a regular file"};
  }
  return f;
}

}  // namespace

result<file> directory::open_for_reading(std::string_view name, links how) const {
  return open_existing(*this, name, GENERIC_READ, how);
}

result<file> directory::open_for_update(std::string_view name, links how) const {
  return open_existing(*this, name, GENERIC_READ | GENERIC_WRITE, how);
}

result<bool> directory::still_names(std::string_view name, const file& f) const {
  const std::string shown = path_of(name);
  if (auto problem = name_problem(name, shown)) return *problem;
  // Identities tell a replaced file from the held one even though both bear the same path.
  win32::file_identity held, named;
  if (!win32::identity_of(f.native(), held)) return failed(shown, ::GetLastError());
  // Opens a link as itself, so a link under the name does not count as `f` even when it leads
  // there. Access 0 is enough to ask for the identity.
  HANDLE h = ::CreateFileW(wide_path(shown).c_str(), 0, win32::share_all, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A name that is gone is a plain no; other errors leave the question open and are failures.
    if (missing(error)) return false;
    return failed(shown, error);
  }
  const bool known = win32::identity_of(h, named);
  // Fetched before `CloseHandle`, which may change the last error.
  const DWORD error = ::GetLastError();
  ::CloseHandle(h);
  if (!known) return failed(shown, error);
  return held == named;
}

std::string directory::real_path() const {
  std::string real = final_path(state_->handle);
  // Falls back to the path as opened when Windows cannot give the resolved one.
  return real.empty() ? state_->path : real;
}

// Links are followed here, so two spellings of one directory match. A path that cannot be opened
// or identified gives false.
bool directory::is_at(const std::string& host_path) const {
  HANDLE h = ::CreateFileW(wide_path(host_path).c_str(), 0, win32::share_all, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  win32::file_identity here, there;
  const bool same = win32::identity_of(state_->handle, here) && win32::identity_of(h, there) && here == there;
  ::CloseHandle(h);
  return same;
}

}  // namespace quendrix::platform
