#include "platform/directory_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quendrix::platform {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

// What a DOS program's creating, writing and closing of a file, and a
// rename into the directory, make the kernel report.
constexpr std::uint32_t watched =
    IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

struct directory_watch::state {
  std::string directory;
  int dir_fd = -1;
  int notify_fd = -1;
  ~state() {
    if (notify_fd >= 0) ::close(notify_fd);
    if (dir_fd >= 0) ::close(dir_fd);
  }
};

result<directory_watch> directory_watch::open(const std::string& directory) {
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return failure{directory, directory, system_reason(errno)};
  if (::flock(dir_fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(dir_fd);
    if (error == EWOULDBLOCK) return failure{directory, directory, "another quendrix --watch answers requests here"};
    return failure{directory, directory, system_reason(error)};
  }
  const int notify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_fd < 0) {
    const int error = errno;
    ::close(dir_fd);
    return failure{directory, directory, "cannot watch it: " + system_reason(error)};
  }
  if (::inotify_add_watch(notify_fd, directory.c_str(), watched) < 0) {
    const int error = errno;
    ::close(notify_fd);
    ::close(dir_fd);
    return failure{directory, directory, "cannot watch it: " + system_reason(error)};
  }
  return directory_watch(std::unique_ptr<state>(new state{directory, dir_fd, notify_fd}));
}

directory_watch::directory_watch(std::unique_ptr<state> s) : state_(std::move(s)) {}

directory_watch::directory_watch(directory_watch&& other) noexcept = default;

directory_watch::~directory_watch() = default;

directory_watch::wake directory_watch::wait(const stop_signal& stop, std::optional<std::chrono::milliseconds> timeout) {
  using reason = wake::reason;
  const auto deadline = timeout ? std::optional(std::chrono::steady_clock::now() + *timeout) : std::nullopt;
  for (;;) {
    if (stop.requested()) return wake{reason::stop, {}, false, {}};
    int wait_ms = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      wait_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    pollfd fds[2] = {{state_->notify_fd, POLLIN, 0}, {static_cast<int>(stop.waitable()), POLLIN, 0}};
    const int ready = ::poll(fds, 2, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return wake{reason::failed, {}, false, "waiting: " + system_reason(errno)};
    }
    if (stop.requested()) return wake{reason::stop, {}, false, {}};
    if (ready == 0) return wake{reason::timeout, {}, false, {}};
    if ((fds[0].revents & POLLIN) == 0) continue;

    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t n = ::read(state_->notify_fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return wake{reason::failed, {}, false, "reading its changes: " + system_reason(errno)};
    }
    wake w{reason::changed, {}, false, {}};
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_Q_OVERFLOW) != 0) w.lost_track = true;
      if ((event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0)
        return wake{reason::failed, {}, false, "the directory is gone"};
      if (event.len > 0) w.names.emplace_back(name, ::strnlen(name, event.len));
    }
    return w;
  }
}

result<std::string> directory_watch::read_file(const std::string& name, std::size_t limit) const {
  const auto not_plain = [&name](const struct stat& st) {
    return failure{name, name, S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a plain file"};
  };
  // Looked at before it is opened, since opening a device can do things.
  struct stat st {};
  const auto unreadable = [&name](int error) {
    return failure{name, name, "it cannot be read: " + system_reason(error)};
  };
  if (::fstatat(state_->dir_fd, name.c_str(), &st, 0) != 0) return unreadable(errno);
  if (!S_ISREG(st.st_mode)) return not_plain(st);
  const int fd = ::openat(state_->dir_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return unreadable(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return not_plain(st);
  }
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    const ssize_t r = ::pread(fd, bytes.data() + got, limit - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int error = errno;
      ::close(fd);
      return unreadable(error);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

std::optional<std::string> directory_watch::replace_file(const std::string& name, const std::string& temp_name,
                                                         std::string_view bytes) const {
  const int fd =
      ::openat(state_->dir_fd, temp_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return "cannot create " + temp_name + ": " + system_reason(errno);
  const auto give_up = [&](const std::string& what) {
    const std::string why = what + ": " + system_reason(errno);
    ::close(fd);
    ::unlinkat(state_->dir_fd, temp_name.c_str(), 0);
    return why;
  };
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return give_up("cannot write " + temp_name);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The content on the disk before the name that points to it.
  if (::fdatasync(fd) != 0) return give_up("cannot flush " + temp_name);
  if (::close(fd) != 0) {
    const std::string why = "cannot write " + temp_name + ": " + system_reason(errno);
    ::unlinkat(state_->dir_fd, temp_name.c_str(), 0);
    return why;
  }
  if (::renameat(state_->dir_fd, temp_name.c_str(), state_->dir_fd, name.c_str()) != 0) {
    const std::string why = "cannot rename " + temp_name + " to " + name + ": " + system_reason(errno);
    ::unlinkat(state_->dir_fd, temp_name.c_str(), 0);
    return why;
  }
  if (::fsync(state_->dir_fd) != 0)
    return "cannot flush the directory after renaming to " + name + ": " + system_reason(errno);
  return std::nullopt;
}

}  // namespace quendrix::platform
