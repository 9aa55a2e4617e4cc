/*
 * Answers questions about names on the host: environment variables, directory entries, the real
 * form of a path and the current drive. Wide Windows calls are wrapped so that callers pass and
 * receive narrow strings, and `real_path` gives its result with forward slashes. Failures carry no
 * reason here: they come back as false, an empty string or no value.
 */
#include "platform/host_names.h"

#include <cstdlib>

#include "platform/cp437.h"
#include "platform/win32/windows_text.h"

namespace quendrix::platform {

using win32::narrow;
using win32::wide;
using win32::wide_path;

namespace {

// Only ASCII letters are folded, so names that differ in the case of an accented letter stay
// different.
char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

// The variable is looked up at each call of the returned function, not when it is made.
environment process_environment() {
  // The wide environment, so that a mapping to a directory with names
  // beyond ASCII arrives as it was set.
  return [](const std::string& name) -> std::optional<std::string> {
    const wchar_t* value = ::_wgetenv(wide(name).c_str());
    if (value == nullptr) return std::nullopt;
    return narrow(value);
  };
}

namespace host {

// Directories count too, and any refusal, such as denied access, reads as absent.
bool exists(const std::string& path) {
  return ::GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> entry_ignoring_case(const std::string& dir, std::string_view name) {
  const std::string pattern = (dir.empty() ? std::string(".") : dir) + "/*";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(wide_path(pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> best;
  do {
    const std::string candidate = narrow(found.cFileName);
    // A case-sensitive directory may hold several matches. The smallest in byte order wins,
    // "README" before "Readme", whatever order Windows lists them in.
    if (same_ignoring_case(candidate, name) && (!best || candidate < *best)) best = candidate;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return best;
}

std::string real_path(const std::string& path) {
  // A directory opens only with backup semantics; no access is asked for.
  HANDLE h = ::CreateFileW(wide_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::wstring real(MAX_PATH, L'\0');
  DWORD n = ::GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
  // On success the count leaves out the closing null; when the buffer is too small it is the size
  // needed. A count that reaches the buffer's size therefore means a second try.
  if (n >= real.size()) {
    real.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  // The second call can fail or fall short as well, if the path changed in between.
  if (n == 0 || n >= real.size()) return {};
  real.resize(n);
  // "\\?\C:\TG" is C:\TG; "\\?\UNC\server\share" is \\server\share.
  if (real.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // This prefix is tested first because it also begins with the shorter one, whose removal would
    // leave "UNC\server\share".
    real = L"\\\\" + real.substr(8);
  } else if (real.rfind(L"\\\\?\\", 0) == 0) {
    real = real.substr(4);
  }
  std::string out = host::with_slashes(narrow(real));
  // A drive's root keeps its slash ("C:/"), as "/" does on a POSIX host;
  // no other directory ends with one.
  if (out.size() > 3 && out.back() == '/') out.pop_back();
  return out;
}

// The letter is not checked against the drives present: 'c' gives "C:/" in any case.
std::optional<std::string> own_drive_root(char letter) { return std::string(1, fold(letter)) + ":/"; }

std::optional<char> current_drive() {
  std::wstring here(MAX_PATH, L'\0');
  DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  if (n >= here.size()) {
    here.resize(n);
    n = ::GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
  }
  // A current directory on a share, as \\server\share, has no colon in second place and so no
  // drive; a failed call gives 0 and ends here too.
  if (n < 2 || n >= here.size() || here[1] != L':') return std::nullopt;
  const wchar_t letter = here[0];
  if ((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z')) return fold(static_cast<char>(letter));
  return std::nullopt;
}

std::string spelled_for_host(std::string_view dos_name) {
  std::string out;
  for (const char c : dos_name) {
    // Where `char` is signed, byte 0x82 would be -126 and pass the test for ASCII.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      out += cp437_utf8(byte);
    }
  }
  return out;
}

std::string with_slashes(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Does not undo `with_slashes` for a mixed path: "a/b\c" ends as "a\b\c".
std::string with_host_separators(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace host

}  // namespace quendrix::platform
