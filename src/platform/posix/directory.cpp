#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/letters.h"
#include "platform/posix/errors.h"

namespace quendrix::platform {

struct directory::state {
  int fd = -1;
  std::string path;
  ~state() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

using posix::failed;
using posix::not_a_regular_file;
using posix::system_reason;

// A bare name: one entry of this directory, never a path to another.
bool is_bare(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

failure not_bare(const std::string& path) { return failure{path, path, "is not a plain file name"}; }

result<directory::state*> opened_directory(int at, const std::string& relative, const std::string& shown) {
  const int fd = ::openat(at, relative.empty() ? "." : relative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(shown, errno);
  return new directory::state{fd, shown};
}

entry_kind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return entry_kind::regular;
  if (S_ISDIR(mode)) return entry_kind::directory;
  if (S_ISLNK(mode)) return entry_kind::link;
  return entry_kind::other;
}

}  // namespace

result<directory> directory::open(const std::string& host_path) {
  auto s = opened_directory(AT_FDCWD, host_path, host_path);
  if (!s) return s.error();
  return directory(std::shared_ptr<const state>(*s));
}

result<directory> directory::open_below(std::string_view relative) const {
  const std::string shown = !relative.empty() && relative.front() == '/' ? std::string(relative) : path_of(relative);
  auto s = opened_directory(state_->fd, std::string(relative), shown);
  if (!s) return s.error();
  return directory(std::shared_ptr<const state>(*s));
}

const std::string& directory::path() const { return state_->path; }

std::string directory::path_of(std::string_view name) const {
  const std::string& dir = state_->path;
  if (dir.empty() || dir == ".") return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

native_file directory::native() const { return state_->fd; }

namespace {

// Lists through a handle of its own: the directory's stays where it is.
template <typename Each>
std::optional<failure> list(const directory& d, const std::string& shown, Each each) {
  const int listing = ::openat(d.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return failed(shown, errno);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    const int error = errno;
    ::close(listing);
    return failed(shown, error);
  }
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") each(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return failed(shown, error);
  return std::nullopt;
}

}  // namespace

result<std::vector<std::string>> directory::names() const {
  std::vector<std::string> all;
  if (auto why = list(*this, path(), [&all](std::string_view name) { all.emplace_back(name); })) return *why;
  return all;
}

result<std::optional<std::string>> directory::find(std::string_view name) const {
  const std::string shown = path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  struct stat st {};
  if (::fstatat(state_->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return std::optional<std::string>(name);
  if (errno != ENOENT) return failed(shown, errno);
  for (const std::string& spelled : {in_small_letters(name), in_capitals(name)})
    if (spelled != name && ::fstatat(state_->fd, spelled.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      return std::optional<std::string>(spelled);
  std::optional<std::string> best;
  if (auto why = list(*this, shown, [&](std::string_view candidate) {
        if (same_ignoring_case(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
      }))
    return *why;
  return best;
}

result<entry_kind> directory::kind_of(std::string_view name) const {
  const std::string shown = path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  struct stat st {};
  if (::fstatat(state_->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return kind_of_mode(st.st_mode);
  if (errno == ENOENT) return entry_kind::missing;
  return failed(shown, errno);
}

result<std::string> directory::link_target(std::string_view name) const {
  const std::string shown = path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  std::vector<char> text(256);
  for (;;) {
    const ssize_t n = ::readlinkat(state_->fd, std::string(name).c_str(), text.data(), text.size());
    if (n < 0) return failed(shown, errno);
    if (static_cast<std::size_t>(n) < text.size()) return std::string(text.data(), static_cast<std::size_t>(n));
    if (text.size() >= 1 << 16) return failed(shown, ENAMETOOLONG);
    text.resize(text.size() * 2);
  }
}

namespace {

result<file> open_existing(const directory& d, std::string_view name, int flags, links how) {
  const std::string shown = d.path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  const std::string n(name);
  // Without blocking: a FIFO would wait in open() for a writer for ever,
  // holding the board's lock. Without a controlling terminal: a device
  // planted in a file's place must not become one.
  const int nofollow = how == links::refuse ? O_NOFOLLOW : 0;
  const int fd = ::openat(d.native(), n.c_str(), flags | nofollow | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    // Say what stands there rather than ELOOP or ENXIO (a socket cannot be
    // opened at all).
    struct stat st {};
    const int follow = how == links::refuse ? AT_SYMLINK_NOFOLLOW : 0;
    if (::fstatat(d.native(), n.c_str(), &st, follow) == 0 && !S_ISREG(st.st_mode))
      return failure{shown, shown, not_a_regular_file(st.st_mode)};
    return failed(shown, error);
  }
  file f(fd, shown);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return failed(shown, errno);
  if (!S_ISREG(st.st_mode)) return failure{shown, shown, not_a_regular_file(st.st_mode)};
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) return failed(shown, errno);
  return f;
}

}  // namespace

result<file> directory::open_for_reading(std::string_view name, links how) const {
  return open_existing(*this, name, O_RDONLY, how);
}

result<file> directory::open_for_update(std::string_view name, links how) const {
  return open_existing(*this, name, O_RDWR, how);
}

result<bool> directory::still_names(std::string_view name, const file& f) const {
  const std::string shown = path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  struct stat held {
  }, named{};
  if (::fstat(f.native(), &held) != 0) return failed(shown, errno);
  if (::fstatat(state_->fd, std::string(name).c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    return failed(shown, errno);
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::string directory::real_path() const {
  // Linux keeps the path of every open descriptor.
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", state_->fd);
  std::vector<char> real(PATH_MAX + 1);
  const ssize_t n = ::readlink(link, real.data(), real.size());
  if (n > 0 && static_cast<std::size_t>(n) < real.size() && real[0] == '/')
    return std::string(real.data(), static_cast<std::size_t>(n));
  if (::realpath(state_->path.c_str(), real.data()) != nullptr) return real.data();
  return state_->path;
}

bool directory::is_at(const std::string& host_path) const {
  struct stat held {
  }, named{};
  if (::fstat(state_->fd, &held) != 0 || ::stat(host_path.c_str(), &named) != 0) return false;
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace quendrix::platform
