// Files as the board's DOS programs see them, on this host (POSIX or
// Windows): the open modes Quendrix needs, whole-record reads, and writes
// that never leave a file half-written.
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

 private:
  native_file handle_ = no_file;
  std::string path_;
};

// An existing regular file for reading ("rb", "r"). Anything else (a
// directory, a FIFO, a device, a socket) is refused with a reason that says
// what it is, and opening never waits: a FIFO without a writer is refused
// at once.
result<file> open_for_reading(const std::string& host_path);

// An existing regular file for reading and writing, not emptied ("r+b",
// "r+"); refused as above.
result<file> open_for_update(const std::string& host_path);

// The whole file, or why it could not be read to its end.
result<std::string> read_whole(const file& f);

// Up to `n` bytes from `offset`; fewer only at the end of the file. A failed
// read is never taken for the end of a short file: it gives the reason.
result<std::string> read_at(const file& f, std::int64_t offset, std::size_t n);

// The file's size in bytes.
result<std::int64_t> size_of(const file& f);

// A new, empty file for reading and writing, under the name as given;
// nothing when the name is taken already.
result<std::optional<file>> create_new(const std::string& host_path);

// Reads from the file's current position; what a log scan reads through.
// The count, 0 at the end of the file.
result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer);

// Puts the file's position at `offset`.
std::optional<failure> seek(const file& f, std::int64_t offset);

// Writes all of `bytes` at `offset`, then makes them durable.
std::optional<failure> write_durably_at(const file& f, std::int64_t offset, std::span<const std::uint8_t> bytes);

// Cuts the file to `size` bytes.
std::optional<failure> truncate(const file& f, std::int64_t size);

// A new version of a file, written beside it and put in its place in one
// step, so that the file is always either wholly old or wholly new: a full
// disk, a crash or a kill in between leaves the old one untouched. On a
// POSIX host the new file keeps the old one's permission bits, owner and
// group, or is not made at all; when the target is a symbolic link, the
// file it points to is replaced. On Windows the target's attributes go to
// the new file, and a target that another program holds open without
// sharing deletion (a DOS emulator sending the screen to a caller) is waited
// for a while before the replacement fails.
class replacement {
 public:
  // Fails as opening the target for writing would: a read-only file, a
  // missing directory; a target that exists and is not a regular file (a
  // directory, a FIFO, a device, a socket) is refused.
  static result<replacement> beside(const std::string& host_path);

  replacement(replacement&& other) noexcept;
  replacement& operator=(replacement&&) = delete;
  replacement(const replacement&) = delete;
  replacement& operator=(const replacement&) = delete;
  ~replacement();  // a replacement never committed leaves nothing behind

  // A failure to write or to make durable names the target and, as its
  // host path, the temporary file; a failure to put it in place names the
  // target alone.
  std::optional<failure> write(std::string_view bytes);
  // Makes the new content durable and puts it in the target's place.
  std::optional<failure> commit();

  // For a change that puts the new file in place later, as a step of a
  // larger one: makes the content durable, then gives up the temporary file
  // (it is no longer removed when this goes, nor on an interrupt).
  std::optional<failure> make_durable();
  void hand_over();

  [[nodiscard]] const std::string& target() const { return target_; }
  // The new file, open; a lock taken on it stays on the file once renamed.
  [[nodiscard]] file& handle() { return file_; }
  [[nodiscard]] const std::string& temp_path() const { return temp_; }

 private:
  replacement(std::string target, std::string temp, file f);
  void discard();

  std::string target_;
  std::string temp_;
  file file_;
  bool done_ = false;
};

// An advisory lock on the whole file, held until the file is closed, so that
// runs on one board follow one another. Waits up to `patience`, then fails
// with `lock_held_elsewhere`; when the file's path has come to name another
// file meanwhile, that one is opened and locked instead.
inline constexpr std::string_view lock_held_elsewhere = "another Quendrix run holds it";
std::optional<failure> lock_exclusively(file& f, std::chrono::milliseconds patience);

}  // namespace quendrix::platform
