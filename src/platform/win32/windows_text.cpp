/*
 * Converts text between the program's UTF-8 and the system's UTF-16, turns error codes into words,
 * and opens files that another program may be holding. Paths go through wide and then, when long,
 * through the steps that add the prefix; system messages come back through narrow. open_shared
 * takes its deadline from patience_for, which looks up the file's size and leaves the arithmetic
 * to patience_for_size.
 */
#include "platform/win32/windows_text.h"

#include <algorithm>
#include <array>

namespace quendrix::platform::win32 {

std::wstring wide(std::string_view utf8) {
  // The converter takes a length of 0 as an error, so empty text never reaches it.
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::wstring wide_path(std::string_view utf8) {
  std::wstring path = wide(utf8);
  // CreateDirectoryW's limit, the lowest of the classic ones.
  constexpr std::size_t classic_limit = MAX_PATH - 12;
  // The limit is 260 - 12 = 248: a path of 247 characters goes back just as it came, slashes and
  // all, and one of 248 goes on.
  if (path.size() < classic_limit) return path;
  // The prefix switches off the system's own path parsing, after which a forward slash no longer
  // separates anything.
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  // The measuring call counts the closing null and the filling call does not, so success gives got
  // < n; a larger value means the full path grew in between.
  if (got == 0 || got >= n) return path;
  full.resize(got);
  // \\server\share\x becomes \\?\UNC\server\share\x: the two leading backslashes give way to the
  // prefix.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n =
      ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

struct known_error {
  DWORD code;
  const char* words;
};

// The errors a sysop meets, in the words the POSIX side gives them, and
// Windows' own of a file another program holds open.
constexpr std::array<known_error, 16> known{{
    {ERROR_SHARING_VIOLATION, "another program holds it open"},
    {ERROR_LOCK_VIOLATION, "another program holds it open"},
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_PATH_NOT_FOUND, "No such file or directory"},
    {ERROR_INVALID_DRIVE, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_WRITE_PROTECT, "Read-only file system"},
    {ERROR_FILE_EXISTS, "File exists"},
    {ERROR_ALREADY_EXISTS, "File exists"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_HANDLE_DISK_FULL, "No space left on device"},
    {ERROR_BROKEN_PIPE, "Broken pipe"},
    {ERROR_NO_DATA, "Broken pipe"},
    {ERROR_FILENAME_EXCED_RANGE, "File name too long"},
    {ERROR_CRC, "Input/output error"},
    {ERROR_DIRECTORY, "Not a directory"},
}};

}  // namespace

std::string reason(DWORD error) {
  for (const known_error& k : known)
    if (k.code == error) return k.words;
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = n > 0 && text != nullptr ? narrow(std::wstring_view(text, n)) : std::string();
  // The system allocated this buffer, so it is given back here, once narrow has copied the words
  // out.
  if (text != nullptr) ::LocalFree(text);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' || words.back() == '.'))
    words.pop_back();
  if (words.empty()) words = "Windows error";
  return words + " (error " + std::to_string(error) + ")";
}

std::chrono::milliseconds patience_for_size(std::int64_t size) {
  constexpr std::int64_t bytes_per_second = 2400 / 10;  // 8 data bits, a start and a stop bit
  // 2400 bytes give 10000 + 2000 = 12000 ms. The lower bound holds up to 240 bytes, the upper from
  // 13920.
  const std::int64_t ms = std::max<std::int64_t>(size, 0) * 1000 / bytes_per_second + 2000;
  return std::chrono::milliseconds(std::clamp<std::int64_t>(ms, 3000, 60000));
}

std::chrono::milliseconds patience_for(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return patience_for_size(0);
  const auto size =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  return patience_for_size(size);
}

HANDLE open_shared(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags, DWORD& error) {
  const auto give_up = std::chrono::steady_clock::now() + patience_for(path);
  for (;;) {
    HANDLE h = ::CreateFileW(path.c_str(), access, share_all, nullptr, disposition, flags, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    error = ::GetLastError();
    // Any other error ends the wait at once. A success after retries leaves the last failure's
    // code in error, so the handle alone tells the outcome.
    if (!held_by_another(error) || std::chrono::steady_clock::now() >= give_up) return h;
    ::Sleep(100);
  }
}

bool identity_of(HANDLE h, file_identity& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(h, &info)) return false;
  id = file_identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

}  // namespace quendrix::platform::win32
