// Who the runner runs as. Started as root (as the shipped service is), it
// takes on the owner and group of the board's STATUS.DAT before it reads any
// request, so that a run it answers can change no more than the board's
// owner could; what the board's files need to go on working is then checked
// as that owner. Windows has no such owners here: a runner there runs as its
// scheduled task's account.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/failure.h"
#include "platform/files.h"

namespace quendrix::platform {

struct owner {
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  // "tg (uid 1000, gid 1000)": the account's name from /etc/passwd, or the
  // number where the user has no entry there.
  [[nodiscard]] std::string described() const;
};

// True on a POSIX host when the process runs as root.
bool running_as_root();

// Whether the host's files have owners worth telling a sysop: on a POSIX
// host each file's user and group; on Windows every file here counts as the
// account's the program runs as.
bool files_have_owners();

// Who this process runs as.
owner current_user();

// The owner and group of an open file.
result<owner> owner_of(const file& f);

// The permission bits of an open file (0664) when a user other than its
// owner may write it: its group, everyone, or a user its access list names;
// nothing when only its owner (and root) may.
result<std::optional<std::uint32_t>> others_may_write(const file& f);

// The owner and group of `name` as `d` holds it: a link's own, never those
// of what it leads to.
result<owner> owner_of_entry(const directory& d, std::string_view name);

// The groups `become` gave: those of the account (its group and every group
// /etc/group lists it in, as a login of theirs gets), or, for a user
// without an entry in /etc/passwd, the group it was given alone.
enum class groups_given { the_accounts, that_group_alone };

// Takes on `who`'s user and group for good, with the groups above.
result<groups_given> become(const owner& who);

// Whether this process may write `name` in `d` ("" for the directory
// itself, so that names may be made and removed in it).
bool may_write(const directory& d, std::string_view name);

// Whether a file this process makes can be given `who`'s owner and group,
// as a new version of a file of theirs must be.
bool may_give(const owner& who);

}  // namespace quendrix::platform
