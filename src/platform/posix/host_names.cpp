/*
 * Answers questions about the host's environment and file names, where case counts and names need
 * no respelling. Lookups that fail give an empty result without a reason, and the functions share
 * no state.
 */
#include "platform/host_names.h"
#include "platform/letters.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

namespace quendrix::platform {

namespace {}  // namespace

environment process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

namespace host {

// `lstat` looks at the entry itself, so a link that leads nowhere still exists.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> entry_ignoring_case(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    std::string_view candidate(e->d_name);
    // The order of `readdir` is arbitrary, so the lowest name in byte order wins: of `logon` and
    // `Logon` it is `Logon`, as L (76) comes before l (108). The match is copied because the next
    // `readdir` may overwrite the entry.
    if (same_ignoring_case(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(d);
  return best;
}

std::string real_path(const std::string& path) {
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return {};
  return real;
}

// A POSIX host has no drive letters: every drive is a mapping.
std::optional<std::string> own_drive_root(char) { return std::nullopt; }
std::optional<char> current_drive() { return std::nullopt; }

std::string spelled_for_host(std::string_view dos_name) { return std::string(dos_name); }

std::string with_host_separators(std::string path) { return path; }

// A backslash is a letter of a name here, not a separator.
std::string with_slashes(std::string path) { return path; }

}  // namespace host

}  // namespace quendrix::platform
