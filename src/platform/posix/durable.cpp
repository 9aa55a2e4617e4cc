#include "platform/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <utility>

#include "platform/new_file_name.h"
#include "platform/posix/errors.h"
#include "platform/signals_held.h"
#include "platform/write_all.h"
#include "tally/change_files.h"

namespace quendrix::platform::durable {

using posix::failed;
using posix::system_reason;

namespace {

// The files to remove should an interrupt end the run: fixed storage that
// the handler reads without allocating, room for as many as a run makes at
// once (tally/change_files.h).
struct noted_file {
  volatile std::sig_atomic_t used = 0;
  int dir = -1;
  std::array<char, 256> name{};  // a bare name: NAME_MAX and its NUL
};
std::array<noted_file, tally::most_new_files_at_once> noted;

bool note(const directory& d, const std::string& name) {
  if (name.size() >= noted[0].name.size()) return false;
  for (auto& n : noted) {
    if (n.used == 0) {
      n.dir = d.native();
      std::memcpy(n.name.data(), name.c_str(), name.size() + 1);
      n.used = 1;
      return true;
    }
  }
  return false;
}

void forget(const directory& d, const std::string& name) {
  for (auto& n : noted)
    if (n.used != 0 && n.dir == d.native() && name == n.name.data()) n.used = 0;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

void remove_noted_files_now() noexcept {
  for (auto& n : noted)
    if (n.used != 0) ::unlinkat(n.dir, n.name.data(), 0);
}

std::optional<failure> write_at(const file& f, std::int64_t offset, std::string_view bytes) {
  return write_all(f.native(), bytes, f.path(), offset);
}

std::optional<failure> flush(const file& f) {
  // The data and what is needed to read it back; the times can wait.
  if (::fdatasync(f.native()) != 0) return failed(f.path(), errno);
  return std::nullopt;
}

std::optional<failure> cut(const file& f, std::int64_t size) {
  if (::ftruncate(f.native(), static_cast<off_t>(size)) != 0) return failed(f.path(), errno);
  return std::nullopt;
}

std::optional<failure> flush(const directory& d) {
  if (::fsync(d.native()) == 0) return std::nullopt;
  const int error = errno;
  if (error == EINVAL) return std::nullopt;  // no directory flush on this file system (see durable.h)
  return failure{d.path(), d.path(), "cannot flush the directory: " + system_reason(error)};
}

std::optional<failure> rename(const directory& d, std::string_view from, std::string_view to, then_flush then) {
  const std::string source(from), target(to);
  if (::renameat(d.native(), source.c_str(), d.native(), target.c_str()) != 0) return failed(d.path_of(to), errno);
  if (then == then_flush::yes) {
    if (auto why = flush(d)) return failure{d.path_of(to), d.path_of(to), why->reason};
  }
  return std::nullopt;
}

std::optional<failure> remove(const directory& d, std::string_view name, then_flush then) {
  const std::string n(name);
  int removed = ::unlinkat(d.native(), n.c_str(), 0);
  // An empty directory planted under the name goes too; one with anything
  // in it stays, and says so.
  if (removed != 0 && errno == EISDIR) removed = ::unlinkat(d.native(), n.c_str(), AT_REMOVEDIR);
  if (removed != 0) {
    if (errno == ENOENT) return std::nullopt;
    return failed(d.path_of(name), errno);
  }
  if (then == then_flush::yes) {
    if (auto why = flush(d)) return failure{d.path_of(name), d.path_of(name), why->reason};
  }
  return std::nullopt;
}

result<std::optional<created_file>> create(const directory& d, std::string_view name, openers who) {
  const std::string n(name);
  const std::string shown = d.path_of(name);
  // An interrupt between making the file and noting it would leave it.
  const signals_held noting;
  const mode_t mode = who == openers::everyone ? 0666 : 0660;
  const int fd = ::openat(d.native(), n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EEXIST) return std::optional<created_file>();
    return failed(shown, errno);
  }
  created_file made{file(fd, shown), made_name(d, n)};
  if (!made.name.is_noted()) return not_noted(shown);
  // The name on the disk with its directory: the file's own flush need not
  // carry it.
  if (auto why = flush(d)) return failure{shown, shown, why->reason};
  return std::optional<created_file>(std::move(made));
}

std::optional<failure> close_to_others(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  if (st.st_uid != ::geteuid() || (st.st_mode & 0007) == 0) return std::nullopt;
  if (::fchmod(f.native(), st.st_mode & 07770) != 0) return failed(f.path(), errno);
  return std::nullopt;
}

made_name::made_name(directory d, std::string name)
    : dir_(std::move(d)), name_(std::move(name)), noted_(note(*dir_, name_)) {}

void made_name::drop() {
  if (!dir_) return;
  forget(*dir_, name_);
  remove(*dir_, name_, then_flush::no);
  dir_.reset();
}

void made_name::keep() {
  if (!dir_) return;
  forget(*dir_, name_);
  dir_.reset();
}

std::optional<failure> wait_until_replaceable(const directory&, std::string_view) { return std::nullopt; }

result<new_file> new_file::create(const directory& d, const file* like) {
  mode_t mode = new_file_mode();
  std::optional<std::pair<uid_t, gid_t>> owner;
  if (like != nullptr) {
    struct stat st {};
    if (::fstat(like->native(), &st) != 0) return failed(like->path(), errno);
    mode = st.st_mode & 07777;
    owner = std::pair{st.st_uid, st.st_gid};
  }

  std::random_device random;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    const std::string name = new_file_name_from(random());
    // An interrupt between making the file and noting it would leave it.
    const signals_held noting;
    const int fd = ::openat(d.native(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      continue;
    }
    new_file made(d, name, file(fd, d.path_of(name)));
    if (!made.made_.is_noted()) return not_noted(made.handle().path());
    // The new file keeps the old one's owner and group, so that the node
    // that owned it can still write it; a run that cannot give them (not
    // root, not the owner) writes nothing rather than take the file away.
    if (owner) {
      struct stat mine {};
      if (::fstat(fd, &mine) != 0) return failed(made.handle().path(), errno);
      const uid_t uid = owner->first == mine.st_uid ? static_cast<uid_t>(-1) : owner->first;
      const gid_t gid = owner->second == mine.st_gid ? static_cast<gid_t>(-1) : owner->second;
      if ((uid != static_cast<uid_t>(-1) || gid != static_cast<gid_t>(-1)) && ::fchown(fd, uid, gid) != 0) {
        const int why = errno;
        return failure{like->path(), like->path(),
                       "the new file cannot be given the old one's owner (uid " + std::to_string(owner->first) +
                           ", gid " + std::to_string(owner->second) + "): " + system_reason(why) +
                           "; run Quendrix as that user or as root"};
      }
    }
    if (::fchmod(fd, mode) != 0) return failed(made.handle().path(), errno);
    return made;
  }
  return failure{d.path(), d.path(), "cannot create a file in " + d.path() + ": " + system_reason(error)};
}

std::optional<failure> replace_whole(const directory& d, std::string_view name, std::string_view temp_name,
                                     std::string_view bytes) {
  const std::string temp(temp_name);
  // A leftover of a stopped runner, or anything planted under the name: a
  // link is removed itself, and a directory stops the write below.
  if (auto why = remove(d, temp_name, then_flush::no)) return why;
  const int fd = ::openat(d.native(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0)
    return failure{d.path_of(name), d.path_of(temp_name), "cannot create " + temp + ": " + system_reason(errno)};
  file f(fd, d.path_of(temp_name));
  const auto give_up = [&](const failure& why) {
    f = file();
    ::unlinkat(d.native(), temp.c_str(), 0);
    return failure{d.path_of(name), d.path_of(temp_name), why.reason};
  };
  if (auto why = write_all(f.native(), bytes, f.path())) return give_up(*why);
  // The content on the disk before the name that points to it.
  if (auto why = flush(f)) return give_up(*why);
  if (::close(f.release()) != 0) return give_up(failed(temp, errno));
  if (auto why = rename(d, temp_name, name, then_flush::yes)) {
    ::unlinkat(d.native(), temp.c_str(), 0);
    return why;
  }
  return std::nullopt;
}

}  // namespace quendrix::platform::durable
