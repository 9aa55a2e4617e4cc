/*
 * Renames, removes and looks up names by path. After a successful rename or unlink, the durable
 * calls fsync the directory holding the name, because flushing a file need not put its name on the
 * disk. No state is kept between calls.
 */
#include "platform/directory_entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quendrix::platform {

namespace {

// Works on the text alone: "a/b" gives "a", "/b" gives "/", a bare "b" gives ".".
std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::optional<failure> flush_directory(const std::string& path) {
  const std::string dir = directory_of(path);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure{dir, dir, std::strerror(errno)};
  const int synced = ::fsync(fd);
  // Saved before close() can overwrite errno.
  const int error = errno;
  ::close(fd);
  // Some file systems cannot flush a directory; the rename is still done.
  if (synced != 0 && error != EINVAL && error != EROFS) return failure{dir, dir, std::strerror(error)};
  return std::nullopt;
}

}  // namespace

// On failure the rename may already stand: a failed flush is reported too, under the directory's
// path.
std::optional<failure> rename_durably(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failure{to, to, std::strerror(errno)};
  return flush_directory(to);
}

std::optional<failure> rename_durably_unless_done(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    // ENOENT can also mean that a directory in `to` is missing, so `to` must exist before the
    // rename counts as done.
    if (errno == ENOENT && ::access(to.c_str(), F_OK) == 0) return std::nullopt;
    return failure{to, to, std::strerror(errno)};
  }
  return flush_directory(to);
}

std::optional<failure> remove_durably(const std::string& path) {
  if (::unlink(path.c_str()) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return failure{path, path, std::strerror(errno)};
  }
  return flush_directory(path);
}

std::optional<failure> remove_file(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return failure{path, path, std::strerror(errno)};
  return std::nullopt;
}

std::optional<failure> make_name_durable(const std::string& path) { return flush_directory(path); }

result<bool> name_exists(const std::string& path) {
  struct stat st {};
  // lstat() does not follow links, so a dangling one still exists.
  if (::lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return failure{path, path, std::strerror(errno)};
}

}  // namespace quendrix::platform
