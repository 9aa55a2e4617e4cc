/*
 * Sends the bytes in a loop that cuts from the front of the view whatever each call took, until
 * the view is empty; empty input succeeds without a call.
 */
#include "platform/write_all.h"

#include <algorithm>

#include "platform/win32/windows_text.h"

namespace quendrix::platform {

std::optional<failure> write_all(native_file to, std::string_view bytes, const std::string& path,
                                 std::optional<std::int64_t> offset) {
  // WriteFile counts in a DWORD, so larger inputs go out in pieces of 1 GiB.
  constexpr std::size_t largest_write = 1U << 30;
  while (!bytes.empty()) {
    const auto n = static_cast<DWORD>(std::min(bytes.size(), largest_write));
    DWORD written = 0;
    OVERLAPPED at{};
    if (offset) {
      at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(*offset) & 0xFFFFFFFFU);
      at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(*offset) >> 32);
    }
    if (!::WriteFile(to, bytes.data(), n, &written, offset ? &at : nullptr)) {
      return failure{path, path, win32::reason(::GetLastError())};
    }
    // Without this a call that takes nothing would repeat forever.
    if (written == 0) return failure{path, path, "Input/output error"};
    bytes.remove_prefix(written);
    if (offset) *offset += written;
  }
  return std::nullopt;
}

}  // namespace quendrix::platform
