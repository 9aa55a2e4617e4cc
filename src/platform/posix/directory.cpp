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

// As many links as a host follows in one path before it gives up.
constexpr int most_links = 40;

// A link is followed only when root or this process's user made it: one a
// user who may write a board's directory planted would otherwise lead a
// run (perhaps root's) to files that user may not read or write.
bool trusted(uid_t maker) { return maker == 0 || maker == ::geteuid(); }

std::string untrusted_link(uid_t maker) {
  return "Is a symbolic link made by another user (uid " + std::to_string(maker) +
         "), and Quendrix follows only links of root's or of the user it runs as";
}

// What the link `name` in `at` says, and who made it, read through one
// handle of the link itself so that both are the same link's.
struct link_read {
  uid_t maker = 0;
  std::string target;
};
result<link_read> read_link(int at, const std::string& name, const std::string& shown) {
  const int fd = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return failed(shown, errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(shown, error);
  }
  std::vector<char> text(256);
  for (;;) {
    const ssize_t n = ::readlinkat(fd, "", text.data(), text.size());
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return failed(shown, error);
    }
    if (static_cast<std::size_t>(n) < text.size()) {
      ::close(fd);
      return link_read{st.st_uid, std::string(text.data(), static_cast<std::size_t>(n))};
    }
    if (text.size() >= 1 << 16) {
      ::close(fd);
      return failed(shown, ENAMETOOLONG);
    }
    text.resize(text.size() * 2);
  }
}

// The path's names, in order; ".." stays a name, as the host resolves it
// where it stands.
void push_names(std::vector<std::string>& names, std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  // Pushed in reverse: the names are taken from the back.
  names.insert(names.end(), parts.rbegin(), parts.rend());
}

// The directory `relative` names from `at` (or from the root when it is
// absolute), walked name by name: each link on the way is followed only
// when it may be (trusted), each directory opened by its name in the one
// before, so that no name is looked up twice.
result<directory::state*> opened_directory(int at, const std::string& relative, const std::string& shown) {
  int current =
      ::openat(at, relative.empty() || relative.front() != '/' ? "." : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return failed(shown, errno);
  const auto give_up = [&current](failure why) {
    ::close(current);
    return why;
  };
  std::vector<std::string> names;  // still to walk, the next at the back
  push_names(names, relative);
  for (int links = 0; !names.empty();) {
    const std::string name = names.back();
    names.pop_back();
    if (name == ".") continue;
    struct stat st {};
    if (::fstatat(current, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return give_up(failed(shown, errno));
    if (S_ISLNK(st.st_mode)) {
      if (++links > most_links) return give_up(failed(shown, ELOOP));
      auto link = read_link(current, name, shown);
      if (!link) return give_up(link.error());
      if (!trusted(link->maker)) return give_up(failure{shown, shown, untrusted_link(link->maker)});
      if (!link->target.empty() && link->target.front() == '/') {
        const int root = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return give_up(failed(shown, errno));
        ::close(current);
        current = root;
      }
      push_names(names, link->target);
      continue;
    }
    const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return give_up(failed(shown, errno));
    ::close(current);
    current = next;
  }
  return new directory::state{current, shown};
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
  auto link = read_link(state_->fd, std::string(name), shown);
  if (!link) return link.error();
  if (!trusted(link->maker)) return failure{shown, shown, untrusted_link(link->maker)};
  return link->target;
}

namespace {

result<file> open_existing(const directory& d, std::string_view name, int flags, links how, int links_so_far = 0) {
  const std::string shown = d.path_of(name);
  if (!is_bare(name)) return not_bare(shown);
  const std::string n(name);
  // Without blocking: a FIFO would wait in open() for a writer for ever,
  // holding the board's lock. Without a controlling terminal: a device
  // planted in a file's place must not become one. Never through a link
  // by the host's own lookup: a link is followed below, once it is seen
  // to be one that may be.
  const int fd = ::openat(d.native(), n.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    const bool there = ::fstatat(d.native(), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISLNK(st.st_mode) && how == links::follow) {
      if (links_so_far >= most_links) return failed(shown, ELOOP);
      auto target = d.link_target(name);
      if (!target) return target.error();
      const auto slash = target->rfind('/');
      const std::string leaf = slash == std::string::npos ? *target : target->substr(slash + 1);
      if (slash == std::string::npos) return open_existing(d, leaf, flags, how, links_so_far + 1);
      auto dir = d.open_below(slash == 0 ? "/" : target->substr(0, slash));
      if (!dir) return failure{shown, dir.error().host_path, dir.error().reason};
      return open_existing(*dir, leaf, flags, how, links_so_far + 1);
    }
    // Say what stands there rather than ELOOP or ENXIO (a socket cannot be
    // opened at all).
    if (there && !S_ISREG(st.st_mode)) return failure{shown, shown, not_a_regular_file(st.st_mode)};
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
