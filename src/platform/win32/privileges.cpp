#include "platform/privileges.h"

namespace quendrix::platform {

std::string owner::described() const { return "the task's account"; }

// A Windows runner runs as its scheduled task's account; the board's files
// have no POSIX owners to take on.
bool running_as_root() { return false; }

bool files_have_owners() { return false; }

owner current_user() { return owner{0, 0}; }

result<owner> owner_of(const file&) { return current_user(); }

result<std::optional<std::uint32_t>> others_may_write(const file&) { return std::optional<std::uint32_t>(); }

result<owner> owner_of_entry(const directory&, std::string_view) { return current_user(); }

result<groups_given> become(const owner&) { return groups_given::the_accounts; }

bool may_write(const directory&, std::string_view) { return true; }

bool may_give(const owner&) { return true; }

}  // namespace quendrix::platform
