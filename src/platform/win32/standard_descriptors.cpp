#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <io.h>

#include <array>

#include "platform/win32/windows_text.h"

namespace quendrix::platform {

std::optional<failure> prepare_standard_streams() {
  constexpr std::array<DWORD, 3> streams{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD which : streams) {
    const HANDLE h = ::GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    const DWORD access = which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
    const HANDLE null_device = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device == INVALID_HANDLE_VALUE) return win32::failed("NUL", ::GetLastError());
    ::SetStdHandle(which, null_device);
  }
  // The run writes its streams through the system, byte for byte; should
  // anything go through the C runtime, it must not add a CR to each CR LF.
  for (int fd = 0; fd <= 2; ++fd) static_cast<void>(::_setmode(fd, _O_BINARY));
  return std::nullopt;
}

native_file standard_file(standard_stream s) {
  return ::GetStdHandle(s == standard_stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

std::string_view standard_error_line_end() { return "\r\n"; }

bool output_and_error_are_one_file() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
  if (out == err) return true;
  // A file's identity, which a pipe or the console has none of; else its
  // full name, as wine gives for a file the host redirected.
  win32::file_identity a, b;
  if (win32::identity_of(out, a) && win32::identity_of(err, b) && a == b) return true;
  const auto name_of = [](HANDLE h) {
    std::wstring name(MAX_PATH, L'\0');
    const DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
    name.resize(n < name.size() ? n : 0);
    return name;
  };
  const std::wstring out_name = name_of(out);
  return !out_name.empty() && out_name == name_of(err);
}

}  // namespace quendrix::platform
