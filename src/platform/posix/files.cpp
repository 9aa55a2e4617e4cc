#include "platform/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "platform/interrupts.h"
#include "platform/signals_held.h"
#include "platform/write_all.h"

namespace quendrix::platform {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

failure failed(const std::string& path, int error) { return failure{path, path, system_reason(error)}; }

// Why a file of this kind is refused: only regular files hold the board's
// data, and anything else (a FIFO, a device) could block the run or feed it
// bytes for ever.
std::string not_a_regular_file(mode_t mode) {
  if (S_ISDIR(mode)) return system_reason(EISDIR);
  if (S_ISFIFO(mode)) return "Is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode)) return "Is a character device, not a regular file";
  if (S_ISBLK(mode)) return "Is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is not a regular file";
}

result<file> open_existing(const std::string& path, int flags) {
  // Without blocking: a FIFO would wait in open() for a writer for ever,
  // holding the board's lock.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A socket cannot be opened at all; say what it is rather than ENXIO.
    const int error = errno;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      return failure{path, path, not_a_regular_file(st.st_mode)};
    return failed(path, error);
  }
  file f(fd, path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(path, errno);
  if (!S_ISREG(st.st_mode)) return failure{path, path, not_a_regular_file(st.st_mode)};
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) return failed(path, errno);
  return f;
}

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Follows a symbolic link to the file it names, so that replacing a linked
// screen replaces the screen and keeps the link.
std::string followed(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return path;
  return real;
}

// A new, empty file of our own in the directory of `target`, named
// QDXnnnnn.TMP: short and fixed in shape, so that a target of the longest
// name the directory allows still has room beside it, and a valid DOS name
// should the board's DOS ever see it. Noted for removal on an interrupt.
result<file> create_temporary_beside(const std::string& target) {
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  constexpr std::string_view letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // An interrupt between making the file and noting it would leave it.
  const signals_held noting;
  std::random_device random;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    std::string name = "QDX";
    std::uint64_t n = random();
    for (int i = 0; i < 5; ++i, n /= letters.size()) name += letters[n % letters.size()];
    std::string temp = dir + name + ".TMP";
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      remove_on_interrupt(temp);
      return file(fd, std::move(temp));
    }
    error = errno;
  }
  return failure{target, target, "cannot create a file in " + directory_of(target) + ": " + system_reason(error)};
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

file& file::operator=(file&& other) noexcept {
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

result<file> open_for_reading(const std::string& host_path) { return open_existing(host_path, O_RDONLY); }

result<file> open_for_update(const std::string& host_path) { return open_existing(host_path, O_RDWR); }

result<std::string> read_whole(const file& f) {
  std::string data;
  char buffer[64 * 1024];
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
  data.resize(got);
  return data;
}

result<std::int64_t> size_of(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  return static_cast<std::int64_t>(st.st_size);
}

result<std::optional<file>> create_new(const std::string& host_path) {
  const int fd = ::open(host_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return std::optional<file>();
    return failed(host_path, errno);
  }
  return std::optional<file>(file(fd, host_path));
}

result<std::size_t> read_some(const file& f, std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t r = ::read(f.native(), buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return failed(f.path(), errno);
    return static_cast<std::size_t>(r);
  }
}

std::optional<failure> seek(const file& f, std::int64_t offset) {
  if (::lseek(f.native(), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)) return std::nullopt;
  return failure{f.path(), f.path(), "cannot go to byte " + std::to_string(offset)};
}

std::optional<failure> write_durably_at(const file& f, std::int64_t offset, std::span<const std::uint8_t> bytes) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto why = write_all(f.native(), data, f.path(), offset)) return why;
  // The data and what is needed to read it back; the times can wait.
  if (::fdatasync(f.native()) != 0) return failed(f.path(), errno);
  return std::nullopt;
}

std::optional<failure> truncate(const file& f, std::int64_t size) {
  if (::ftruncate(f.native(), static_cast<off_t>(size)) != 0) return failed(f.path(), errno);
  return std::nullopt;
}

result<replacement> replacement::beside(const std::string& host_path) {
  const std::string target = followed(host_path);
  mode_t mode = new_file_mode();
  std::optional<std::pair<uid_t, gid_t>> owner;

  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return failure{host_path, host_path, not_a_regular_file(st.st_mode)};
    // The old file must be one we may write, as when opening it to write.
    const int probe = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return failed(host_path, errno);
    ::close(probe);
    mode = st.st_mode & 07777;
    owner = std::pair{st.st_uid, st.st_gid};
  } else if (errno != ENOENT) {
    // A name too long, a directory we may not search: opening it would fail.
    return failed(host_path, errno);
  }

  auto created = create_temporary_beside(target);
  if (!created) return failure{host_path, host_path, created.error().reason};
  file f = std::move(*created);
  const int fd = f.native();
  const std::string temp = f.path();
  // The new file keeps the old one's owner and group, so that the node that
  // owned the screen can still write it; a run that cannot give them (not
  // root, not the owner) writes nothing rather than take the screen away.
  if (owner) {
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) {
      const int error = errno;
      replacement abandoned(target, temp, std::move(f));
      return failure{host_path, temp, system_reason(error)};
    }
    const uid_t uid = owner->first == mine.st_uid ? static_cast<uid_t>(-1) : owner->first;
    const gid_t gid = owner->second == mine.st_gid ? static_cast<gid_t>(-1) : owner->second;
    if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) && ::fchown(fd, uid, gid) != 0) {
      const int error = errno;
      replacement abandoned(target, temp, std::move(f));
      return failure{host_path, host_path,
                     "the new file cannot be given the old one's owner (uid " + std::to_string(owner->first) +
                         ", gid " + std::to_string(owner->second) + "): " + system_reason(error) +
                         "; run Quendrix as that user or as root"};
    }
  }
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    replacement abandoned(target, temp, std::move(f));
    return failure{host_path, temp, system_reason(error)};
  }
  return replacement(target, temp, std::move(f));
}

replacement::replacement(std::string target, std::string temp, file f)
    : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(f)) {}

replacement::replacement(replacement&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)),
      done_(std::exchange(other.done_, true)) {}

replacement::~replacement() { discard(); }

void replacement::discard() {
  if (done_) return;
  done_ = true;
  ::unlink(temp_.c_str());
  forget_on_interrupt(temp_);
}

std::optional<failure> replacement::write(std::string_view bytes) {
  if (auto why = write_all(file_.native(), bytes, temp_)) return failure{target_, temp_, why->reason};
  return std::nullopt;
}

std::optional<failure> replacement::commit() {
  // The new content (and its size) on disk before its name is.
  if (::fdatasync(file_.native()) != 0) return failed(target_, errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return failed(target_, errno);
  done_ = true;
  forget_on_interrupt(temp_);
  // The rename itself must reach the disk too.
  const int dir = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

std::optional<failure> replacement::make_durable() {
  if (::fdatasync(file_.native()) != 0) return failure{target_, temp_, system_reason(errno)};
  return std::nullopt;
}

void replacement::hand_over() {
  done_ = true;
  forget_on_interrupt(temp_);
}

std::optional<failure> lock_exclusively(file& f, std::chrono::milliseconds patience) {
  using clock = std::chrono::steady_clock;
  const auto give_up = clock::now() + patience;
  for (;;) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(f.native(), F_SETLK, &whole) == 0) {
      // Another run may have put a new file at the path while we waited;
      // then the lock we hold guards nothing.
      struct stat held {
      }, named{};
      if (::fstat(f.native(), &held) != 0) return failed(f.path(), errno);
      if (::stat(f.path().c_str(), &named) != 0) return failed(f.path(), errno);
      if (held.st_dev == named.st_dev && held.st_ino == named.st_ino) return std::nullopt;
      auto reopened = open_for_update(f.path());
      if (!reopened) return reopened.error();
      f = std::move(*reopened);
      continue;
    }
    if (errno != EACCES && errno != EAGAIN && errno != EINTR) return failed(f.path(), errno);
    if (clock::now() >= give_up) return failure{f.path(), f.path(), std::string(lock_held_elsewhere)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace quendrix::platform
