#include "platform/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace quendrix::platform {

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return fold(x) == fold(y);
         });
}

// The entry of `dir` whose name matches `name` ignoring case; the first in
// byte order when several do, so the choice does not depend on the disk.
std::optional<std::string> entry_ignoring_case(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    std::string_view candidate(e->d_name);
    if (same_ignoring_case(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(d);
  return best;
}

std::string joined(const std::string& dir, std::string_view part) {
  if (dir.empty()) return std::string(part);
  if (dir.back() == '/') return dir + std::string(part);
  return dir + "/" + std::string(part);
}

// Walks `rest` below `base` part by part, taking each part as it exists on
// disk in whatever case; once a part is missing the rest is kept as written.
std::string resolve_below(std::string base, std::string_view rest) {
  bool found_so_far = true;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t slash = std::min(rest.find('/', start), rest.size());
    std::string_view part = rest.substr(start, slash - start);
    const bool last = slash == rest.size();
    if (!part.empty()) {
      std::string next = joined(base, part);
      if (found_so_far && part != "." && part != ".." && !exists(next)) {
        if (auto match = entry_ignoring_case(base, part)) {
          next = joined(base, *match);
        } else {
          found_so_far = false;
        }
      }
      base = std::move(next);
    }
    if (!last && !base.empty() && base.back() != '/') base += '/';
    start = slash + 1;
  }
  return base;
}

}  // namespace

environment process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string drive_variable(char letter) { return std::string("QUENDRIX_DRIVE_") + fold(letter); }

result<std::string> host_path(std::string_view dos_path, const environment& env) {
  std::string path(dos_path);
  std::replace(path.begin(), path.end(), '\\', '/');

  const bool has_drive = path.size() >= 2 && path[1] == ':' &&
                         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  if (!has_drive) {
    const bool absolute = !path.empty() && path.front() == '/';
    return resolve_below(absolute ? "/" : "", std::string_view(path).substr(absolute ? 1 : 0));
  }

  const std::string variable = drive_variable(path[0]);
  const std::optional<std::string> root = env(variable);
  if (!root || root->empty()) {
    return failure{std::string(dos_path), "",
                   std::string("drive ") + fold(path[0]) + ": is not mapped; set " + variable};
  }
  // "C:GFILES\" and "C:\GFILES\" both start at the drive's root here: a
  // mapped drive has no current directory of its own.
  std::string_view rest = std::string_view(path).substr(2);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return resolve_below(*root, rest);
}

}  // namespace quendrix::platform
