// The system's accounts as /etc/passwd and /etc/group hold them, read
// straight from those files. The release program is linked statically, and
// the C library's own lookups of users and groups load shared libraries at
// run time that such a program cannot use (a user without an entry crashed
// it); so this program reads the two files itself, and nothing else of it
// asks the C library about accounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::platform::posix {

inline constexpr const char* passwd_file = "/etc/passwd";
inline constexpr const char* group_file = "/etc/group";

// The name of the first account `passwd` (the text of /etc/passwd) gives
// `uid`, as the system's own lookup takes the first. Only whole, well-formed
// lines count: seven fields, a name of printable characters without blanks,
// a number that is one. Anything else (a garbled line, a comment, a `+` or
// `-` line of the old network accounts) is passed over.
std::optional<std::string> account_name(std::string_view passwd, std::uint32_t uid);

// The groups `group` (the text of /etc/group) lists `user` as a member of,
// each once, in the file's order: with the account's group, what a login of
// theirs is given.
std::vector<std::uint32_t> groups_listing(std::string_view group, std::string_view user);

// The whole of one of those files; nothing when it cannot be read.
std::optional<std::string> read_account_file(const char* path);

}  // namespace quendrix::platform::posix
