// A system call's failure in the words a sysop reads, for the POSIX side.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failure.h"

namespace quendrix::platform::posix {

inline std::string system_reason(int error) { return std::strerror(error); }

inline failure failed(const std::string& path, int error) {
  return failure{path, path, system_reason(error), error == ENOENT || error == ENOTDIR};
}

// Why a file of this kind is refused: only regular files hold the board's
// data, anything else (a FIFO, a device) could block the run or feed it
// bytes for ever, and a link where a plain file must stand was planted.
inline std::string not_a_regular_file(mode_t mode) {
  if (S_ISDIR(mode)) return system_reason(EISDIR);
  if (S_ISLNK(mode)) return "Is a symbolic link, not a regular file";
  if (S_ISFIFO(mode)) return "Is a named pipe (FIFO), not a regular file";
  if (S_ISCHR(mode)) return "Is a character device, not a regular file";
  if (S_ISBLK(mode)) return "Is a block device, not a regular file";
  if (S_ISSOCK(mode)) return "Is a socket, not a regular file";
  return "Is not a regular file";
}

}  // namespace quendrix::platform::posix
