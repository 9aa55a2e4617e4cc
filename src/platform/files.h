// An open file of the board's, on this host (POSIX or Windows), and how it
// is read: whole records, blocks from where it stands, its size. Files are
// opened through the directory that holds them (platform/directory.h) and
// changed only through platform/durable.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/native_file.h"

namespace quendrix::platform {

class directory;

// Every operation reports a failure one way: a result<T>, or an
// std::optional<failure> when there is no value. A failure names the file by
// its path on this host; the run puts the board's name for it beside that.

// An open file, closed when it goes, and the path it was opened by, which
// its failures name.
class file {
 public:
  file() = default;
  explicit file(native_file handle, std::string path = {}) : handle_(handle), path_(std::move(path)) {}
  file(file&& other) noexcept : handle_(std::exchange(other.handle_, no_file)), path_(std::move(other.path_)) {}
  file& operator=(file&& other) noexcept;
  file(const file&) = delete;
  file& operator=(const file&) = delete;
  ~file();

  [[nodiscard]] native_file native() const { return handle_; }
  [[nodiscard]] bool is_open() const { return handle_ != no_file; }
  [[nodiscard]] const std::string& path() const { return path_; }
  // The handle, no longer closed when this goes.
  native_file release() { return std::exchange(handle_, no_file); }

 private:
  native_file handle_ = no_file;
  std::string path_;
};

// The whole file, or why it could not be read to its end.
result<std::string> read_whole(const file& f);

// Up to `n` bytes from `offset`; fewer only at the end of the file. A failed
// read is never taken for the end of a short file: it gives the reason.
result<std::string> read_at(const file& f, std::int64_t offset, std::size_t n);

// The file's size in bytes.
result<std::int64_t> size_of(const file& f);

// The file's size and when it was last written, to tell whether it has
// changed since it was looked at and which of two files is older.
struct file_stamp {
  std::int64_t size = 0;
  std::int64_t written_ns = 0;  // nanoseconds on the host's own clock of files
  std::uint64_t names = 1;      // hard links: how many names the file has
  friend auto operator<=>(const file_stamp&, const file_stamp&) = default;
};
result<file_stamp> stamp_of(const file& f);
// Now, on that clock of files: how long ago a file was last written.
std::int64_t file_clock_now_ns();

// Reads from the file's current position; what a log scan reads through.
// The count, 0 at the end of the file.
result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer);

// Puts the file's position at `offset`.
std::optional<failure> seek(const file& f, std::int64_t offset);

// An advisory lock on the whole file, held until the file is closed, so that
// runs on one board follow one another. Waits up to `patience`, then fails
// with `lock_held_elsewhere`. The file is `name` in `d`; when that name has
// come to name another file meanwhile, that one is opened and locked
// instead.
inline constexpr std::string_view lock_held_elsewhere = "another Quendrix run holds it";
std::optional<failure> lock_exclusively(const directory& d, std::string_view name, file& f,
                                        std::chrono::milliseconds patience);

// Whether another process holds that lock now, looked at without taking it
// and without waiting, so that a look at the board changes nothing. `f` may
// be open for reading only.
result<bool> locked_elsewhere(const file& f);

}  // namespace quendrix::platform
