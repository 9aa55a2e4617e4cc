#include "platform/directory_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quendrix::platform {

namespace {

std::string system_reason(int error) { return std::strerror(error); }

// What a DOS program's creating, writing, closing and deleting of a file,
// and a rename into or out of the directory, make the kernel report; and
// the directory's own move or removal.
constexpr std::uint32_t watched = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// What happens to the directory's own name in its parent: removed (which
// the directory's own watch hears of only once nothing holds it open any
// more), moved, or a new one made.
constexpr std::uint32_t watched_in_parent = IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;

}  // namespace

struct directory_watch::state {
  std::string directory;
  int dir_fd = -1;
  int notify_fd = -1;
  int parent_watch = -1;  // the parent's watch, when it could be had
  std::string name;       // the directory's name in its parent
  std::string full_path;  // the directory's path from the root, when it could be had
  int mounts_fd = -1;     // the mount table, which polls as changed at every mount and unmount
  ~state() {
    if (mounts_fd >= 0) ::close(mounts_fd);
    if (notify_fd >= 0) ::close(notify_fd);
    if (dir_fd >= 0) ::close(dir_fd);
  }
  // Whether the path still leads to the directory held: a file system
  // mounted over it, or the one under it unmounted lazily and mounted again,
  // leaves the held directory where no batch file writes.
  [[nodiscard]] bool path_leads_here() const {
    struct stat held {
    }, named{};
    if (full_path.empty() || ::fstat(dir_fd, &held) != 0) return true;
    if (::stat(full_path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }
};

result<directory_watch, directory_watch::open_failure> directory_watch::open(const std::string& directory) {
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return open_failure(failure{directory, directory, system_reason(errno)});
  if (::flock(dir_fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(dir_fd);
    if (error == EWOULDBLOCK)
      return open_failure{failure{directory, directory, "another quendrix --watch answers requests here"}, true};
    return open_failure(failure{directory, directory, system_reason(error)});
  }
  const int notify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notify_fd < 0) {
    const int error = errno;
    ::close(dir_fd);
    return open_failure(failure{directory, directory, "cannot watch it: " + system_reason(error)});
  }
  if (::inotify_add_watch(notify_fd, directory.c_str(), watched) < 0) {
    const int error = errno;
    ::close(notify_fd);
    ::close(dir_fd);
    return open_failure(failure{directory, directory, "cannot watch it: " + system_reason(error)});
  }
  auto s = std::unique_ptr<state>(new state{directory, dir_fd, notify_fd, -1, {}, {}, -1});
  // A parent that cannot be watched leaves the directory's own watch to
  // tell of a move, and of a removal once the runner lets go.
  if (char real[PATH_MAX]; ::realpath(directory.c_str(), real) != nullptr) {
    const std::string full = real;
    const auto slash = full.rfind('/');
    if (slash != std::string::npos && slash + 1 < full.size()) {
      const std::string parent = slash == 0 ? "/" : full.substr(0, slash);
      s->name = full.substr(slash + 1);
      s->parent_watch = ::inotify_add_watch(notify_fd, parent.c_str(), watched_in_parent);
    }
    s->full_path = full;
    // Without the mount table (no /proc), a mount over the path goes
    // unnoticed; a move or removal is still seen.
    s->mounts_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
  }
  return directory_watch(std::move(s));
}

directory_watch::directory_watch(std::unique_ptr<state> s) : state_(std::move(s)) {}

directory_watch::directory_watch(directory_watch&& other) noexcept = default;

directory_watch& directory_watch::operator=(directory_watch&& other) noexcept = default;

directory_watch::~directory_watch() = default;

bool directory_watch::tells_when_moved() { return true; }

namespace {

// What the kernel has reported since the last read on `notify_fd`: the
// files that changed, or the directory gone (moved, removed, or `name`
// changed in the parent that `parent_watch` watches); nothing when the read
// is to be tried again.
std::optional<directory_watch::wake> read_changes(int notify_fd, int parent_watch, std::string_view name_in_parent) {
  using reason = directory_watch::wake::reason;
  using wake = directory_watch::wake;
  alignas(inotify_event) char buffer[16 * 1024];
  const ssize_t n = ::read(notify_fd, buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return std::nullopt;
    return wake{reason::failed, {}, false, "reading its changes: " + system_reason(errno)};
  }
  wake w{reason::changed, {}, false, {}};
  for (ssize_t at = 0; at < n;) {
    inotify_event event;
    std::memcpy(&event, buffer + at, sizeof event);
    const char* name = buffer + at + sizeof event;
    at += static_cast<ssize_t>(sizeof event + event.len);
    if ((event.mask & IN_Q_OVERFLOW) != 0) w.lost_track = true;
    if (event.wd == parent_watch && parent_watch >= 0) {
      if (event.len > 0 && std::string_view(name, ::strnlen(name, event.len)) == name_in_parent)
        return wake{reason::gone, {}, false, {}};
      continue;
    }
    if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0)
      return wake{reason::gone, {}, false, {}};
    if (event.len > 0) w.names.emplace_back(name, ::strnlen(name, event.len));
  }
  return w;
}

}  // namespace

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
    pollfd fds[3] = {{state_->notify_fd, POLLIN, 0},
                     {static_cast<int>(stop.waitable()), POLLIN, 0},
                     {state_->mounts_fd, POLLPRI, 0}};  // a negative descriptor is passed over
    const int ready = ::poll(fds, 3, wait_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return wake{reason::failed, {}, false, "waiting: " + system_reason(errno)};
    }
    if (stop.requested()) return wake{reason::stop, {}, false, {}};
    if (ready == 0) return wake{reason::timeout, {}, false, {}};
    // A mount or unmount anywhere: gone only when it took the path away.
    if ((fds[2].revents & (POLLPRI | POLLERR)) != 0 && !state_->path_leads_here())
      return wake{reason::gone, {}, false, {}};
    if ((fds[0].revents & POLLIN) == 0) continue;

    std::optional<wake> w = read_changes(state_->notify_fd, state_->parent_watch, state_->name);
    if (!w) continue;
    // Only the parent's other names changed: nothing to wake for.
    if (w->why == reason::changed && w->names.empty() && !w->lost_track) continue;
    return *w;
  }
}

}  // namespace quendrix::platform
