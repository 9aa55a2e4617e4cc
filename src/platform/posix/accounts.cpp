/*
 * Finds a user's name, and the groups that list that user as a member, in text laid out like
 * /etc/passwd and /etc/group. One function reads such a file whole into memory; the two lookups
 * work on text their caller passes in and open nothing themselves. Both go line by line, split
 * each line at its colons into views of that text, and pass over a line of the wrong shape instead
 * of failing.
 */
#include "platform/posix/accounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quendrix::platform::posix {

namespace {

// The file's lines, one at a time, without their line ends.
template <typename Each>
void each_line(std::string_view text, Each each) {
  std::size_t at = 0;
  while (at < text.size()) {
    // With no newline left, find gives npos and min makes it the text's end, so an unterminated
    // last line still counts.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    each(text.substr(at, end - at));
    at = end + 1;
  }
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t colon = line.find(':', at);
    if (colon == std::string_view::npos) {
      // The rest is a field even when empty: "a:b:" gives three, which the callers' exact counts
      // rely on.
      fields.push_back(line.substr(at));
      return fields;
    }
    fields.push_back(line.substr(at, colon - at));
    at = colon + 1;
  }
}

// A name as the account tools make them: printable, without blanks; a
// first `+` or `-` marks a line of the network accounts, `#` a comment.
bool is_name(std::string_view name) {
  if (name.empty() || name.front() == '+' || name.front() == '-' || name.front() == '#') return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// A user's or group's number: decimal digits only, at most 4294967294
// (4294967295 is the "no one" of the system calls).
std::optional<std::uint32_t> id_of(std::string_view text) {
  // Ten digits at most keep n far from wrapping in 64 bits before the range check.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n >= 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::optional<std::string> account_name(std::string_view passwd, std::uint32_t uid) {
  std::optional<std::string> found;
  each_line(passwd, [&](std::string_view line) {
    // each_line cannot be stopped early, so the first match is kept by ignoring later lines.
    if (found) return;
    const auto fields = fields_of(line);
    if (fields.size() != 7 || !is_name(fields[0]) || !id_of(fields[3])) return;
    const auto id = id_of(fields[2]);
    if (id && *id == uid) found = std::string(fields[0]);
  });
  return found;
}

std::vector<std::uint32_t> groups_listing(std::string_view group, std::string_view user) {
  std::vector<std::uint32_t> groups;
  if (user.empty()) return groups;
  each_line(group, [&](std::string_view line) {
    const auto fields = fields_of(line);
    if (fields.size() != 4 || !is_name(fields[0])) return;
    const auto id = id_of(fields[2]);
    if (!id || std::find(groups.begin(), groups.end(), *id) != groups.end()) return;
    std::string_view members = fields[3];
    std::size_t at = 0;
    // For "ann,bob" at goes 0, 4, 8 and stops past size 7. An empty last member cannot match, as
    // an empty user has already returned.
    while (at <= members.size()) {
      const std::size_t comma = std::min(members.find(',', at), members.size());
      if (members.substr(at, comma - at) == user) {
        groups.push_back(*id);
        return;
      }
      at = comma + 1;
    }
  });
  return groups;
}

std::optional<std::string> read_account_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      // What was read so far is dropped, so part of a file never passes for the whole.
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace quendrix::platform::posix
