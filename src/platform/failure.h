// Why an operation on a file failed, in words a sysop can act on.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quendrix::platform {

struct failure {
  std::string dos_path;   // the path as the board names it
  std::string host_path;  // where it was looked for here; empty if nowhere
  std::string reason;     // the system's words, or ours
  // Nothing stands under the name (or a directory on its way): what a
  // caller that waits for a mount to come up waits for.
  bool missing = false;

  // "C:\TG\QUENDRIX.DAT (host path /srv/tg/QUENDRIX.DAT): Permission denied"
  [[nodiscard]] std::string describe() const {
    std::string text = dos_path;
    if (!host_path.empty() && host_path != dos_path) text += " (host path " + host_path + ")";
    return text + ": " + reason;
  }
};

// A value, or the failure that prevented it.
template <typename T, typename Failure = failure>
class result {
 public:
  result(T value) : v_(std::move(value)) {}    // NOLINT: implicit by design
  result(Failure why) : v_(std::move(why)) {}  // NOLINT: implicit by design

  explicit operator bool() const { return std::holds_alternative<T>(v_); }
  T& operator*() { return std::get<T>(v_); }
  const T& operator*() const { return std::get<T>(v_); }
  T* operator->() { return &std::get<T>(v_); }
  const T* operator->() const { return &std::get<T>(v_); }
  [[nodiscard]] const Failure& error() const { return std::get<Failure>(v_); }

 private:
  std::variant<T, Failure> v_;
};

}  // namespace quendrix::platform
