#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/directory.h"
#include "platform/posix/errors.h"

namespace quendrix::platform {

using posix::failed;

file& file::operator=(file&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (handle_ != no_file) ::close(handle_);
    handle_ = std::exchange(other.handle_, no_file);
    path_ = std::move(other.path_);
  }
  return *this;
}

file::~file() {
  if (handle_ != no_file) ::close(handle_);
}

result<std::string> read_whole(const file& f) {
  std::string data;
  char buffer[64 * 1024];
  // Reads until the system reports the end instead of trusting a size asked beforehand, so a file
  // that grows meanwhile is still read to its end.
  for (off_t at = 0;;) {
    const ssize_t r = ::pread(f.native(), buffer, sizeof buffer, at);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failed(f.path(), errno);
    if (r == 0) return data;
    data.append(buffer, static_cast<std::size_t>(r));
    at += r;
  }
}

result<std::string> read_at(const file& f, std::int64_t offset, std::size_t n) {
  std::string data(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r =
        ::pread(f.native(), data.data() + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failed(f.path(), errno);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  // A file that ends early gives a shorter string, not a failure: 100 bytes asked at offset 40 of
  // a 100-byte file return 60.
  data.resize(got);
  return data;
}

result<std::int64_t> size_of(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  return static_cast<std::int64_t>(st.st_size);
}

result<file_stamp> stamp_of(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  // The time is in nanoseconds: 2 s and 5 ns become 2'000'000'005.
  return file_stamp{static_cast<std::int64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                    static_cast<std::uint64_t>(st.st_nlink)};
}

std::int64_t file_clock_now_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t r = ::read(f.native(), buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failed(f.path(), errno);
    // May be less than the buffer holds; for a buffer that is not empty, 0 means the end.
    return static_cast<std::size_t>(r);
  }
}

std::optional<failure> seek(const file& f, std::int64_t offset) {
  if (::lseek(f.native(), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)) return std::nullopt;
  return failure{f.path(), f.path(), "cannot go to byte " + std::to_string(offset)};
}

std::optional<failure> lock_exclusively(const directory& d, std::string_view name, file& f,
                                        std::chrono::milliseconds patience) {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + patience;
  for (;;) {
    // Start and length stay zero, which locks the whole file however far it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(f.native(), F_SETLK, &whole) == 0) {
      // Another run may have put a new file under the name while we
      // waited; then the lock we hold guards nothing.
      auto same = d.still_names(name, f);
      if (!same) return same.error();
      if (*same) return std::nullopt;
      auto reopened = d.open_for_update(name, links::refuse);
      if (!reopened) return reopened.error();
      // The assignment closes the old descriptor, and its lock goes with it; the new file is not
      // locked yet, hence another round.
      f = std::move(*reopened);
      continue;
    }
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return failed(f.path(), errno);
    // Tested only after a failed attempt, so a patience of zero still tries once.
    if (clock::now() >= give_up) return failure{f.path(), f.path(), std::string(lock_held_elsewhere)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

result<bool> locked_elsewhere(const file& f) {
  // F_GETLK asks who would stand in the way of the lock lock_exclusively
  // takes; it needs no write access and takes nothing.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(f.native(), F_GETLK, &whole) != 0) return failed(f.path(), errno);
  return whole.l_type != F_UNLCK;
}

}  // namespace quendrix::platform
