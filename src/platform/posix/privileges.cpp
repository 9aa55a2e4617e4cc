#include "platform/privileges.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/errors.h"

namespace quendrix::platform {

using posix::failed;

std::string owner::described() const {
  return name + " (uid " + std::to_string(uid) + ", gid " + std::to_string(gid) + ")";
}

bool running_as_root() { return ::geteuid() == 0; }

bool files_have_owners() { return true; }

namespace {

owner named(uid_t uid, gid_t gid) {
  owner who{uid, gid, std::to_string(uid)};
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    who.name = found->pw_name;
  return who;
}

}  // namespace

owner current_user() { return named(::geteuid(), ::getegid()); }

result<owner> owner_of(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  return named(st.st_uid, st.st_gid);
}

result<owner> owner_of_entry(const directory& d, std::string_view name) {
  struct stat st {};
  if (::fstatat(d.native(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return failed(d.path_of(name), errno);
  return named(st.st_uid, st.st_gid);
}

std::optional<failure> become(const owner& who) {
  const auto refused = [](int error) {
    return failure{"", "", "cannot change the user it runs as: " + posix::system_reason(error)};
  };
  // The account's own supplementary groups when it has an entry, as a
  // login of its would have; else its group alone.
  const bool own_groups =
      who.name != std::to_string(who.uid) && ::initgroups(who.name.c_str(), static_cast<gid_t>(who.gid)) == 0;
  if (!own_groups) {
    const gid_t only = static_cast<gid_t>(who.gid);
    if (::setgroups(1, &only) != 0) return refused(errno);
  }
  if (::setgid(static_cast<gid_t>(who.gid)) != 0) return refused(errno);
  if (::setuid(static_cast<uid_t>(who.uid)) != 0) return refused(errno);
  // For good: root cannot be had back.
  if (::setuid(0) == 0) return failure{"", "", "cannot change the user it runs as: root could be taken back"};
  return std::nullopt;
}

bool may_write(const directory& d, std::string_view name) {
  const std::string n = name.empty() ? std::string(".") : std::string(name);
  return ::faccessat(d.native(), n.c_str(), W_OK, AT_EACCESS) == 0;
}

bool may_give(const owner& who) {
  if (::geteuid() == 0) return true;
  if (static_cast<std::uint32_t>(::geteuid()) != who.uid) return false;
  if (static_cast<std::uint32_t>(::getegid()) == who.gid) return true;
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  const int got = ::getgroups(n, groups.data());
  for (int i = 0; i < got; ++i)
    if (static_cast<std::uint32_t>(groups[static_cast<std::size_t>(i)]) == who.gid) return true;
  return false;
}

}  // namespace quendrix::platform
