#include "platform/privileges.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/accounts.h"
#include "platform/posix/errors.h"

namespace quendrix::platform {

using posix::failed;

namespace {

std::optional<std::string> name_of(std::uint32_t uid) {
  const auto passwd = posix::read_account_file(posix::passwd_file);
  if (!passwd) return std::nullopt;
  return posix::account_name(*passwd, uid);
}

}  // namespace

std::string owner::described() const {
  return name_of(uid).value_or(std::to_string(uid)) + " (uid " + std::to_string(uid) + ", gid " + std::to_string(gid) +
         ")";
}

bool running_as_root() { return ::geteuid() == 0; }

bool files_have_owners() { return true; }

owner current_user() { return owner{::geteuid(), ::getegid()}; }

result<owner> owner_of(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  return owner{st.st_uid, st.st_gid};
}

result<std::optional<std::uint32_t>> others_may_write(const file& f) {
  struct stat st {};
  if (::fstat(f.native(), &st) != 0) return failed(f.path(), errno);
  // Root's group too: with an access list, the group's bits are its mask,
  // and say whether any user the list names may write.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return std::optional<std::uint32_t>();
  return std::optional<std::uint32_t>(static_cast<std::uint32_t>(st.st_mode & 07777));
}

result<owner> owner_of_entry(const directory& d, std::string_view name) {
  struct stat st {};
  if (::fstatat(d.native(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return failed(d.path_of(name), errno);
  return owner{st.st_uid, st.st_gid};
}

result<groups_given> become(const owner& who) {
  const auto refused = [](int error) {
    return failure{"", "", "cannot change the user it runs as: " + posix::system_reason(error)};
  };
  // The group it is given first, then the account's others, as many as the
  // system allows.
  std::vector<gid_t> groups{static_cast<gid_t>(who.gid)};
  groups_given given = groups_given::that_group_alone;
  if (const auto name = name_of(who.uid)) {
    given = groups_given::the_accounts;
    if (const auto group = posix::read_account_file(posix::group_file)) {
      const long most = ::sysconf(_SC_NGROUPS_MAX);
      for (const std::uint32_t g : posix::groups_listing(*group, *name))
        if (g != who.gid && (most < 0 || groups.size() < static_cast<std::size_t>(most)))
          groups.push_back(static_cast<gid_t>(g));
    }
  }
  if (::setgroups(groups.size(), groups.data()) != 0) return refused(errno);
  if (::setgid(static_cast<gid_t>(who.gid)) != 0) return refused(errno);
  if (::setuid(static_cast<uid_t>(who.uid)) != 0) return refused(errno);
  // For good: root cannot be had back.
  if (::setuid(0) == 0) return failure{"", "", "cannot change the user it runs as: root could be taken back"};
  return given;
}

bool may_write(const directory& d, std::string_view name) {
  const std::string n = name.empty() ? std::string(".") : std::string(name);
  // `AT_EACCESS` asks for the effective ids, the ones that opening a file goes by; the default
  // would be the real ones.
  return ::faccessat(d.native(), n.c_str(), W_OK, AT_EACCESS) == 0;
}

bool may_give(const owner& who) {
  if (::geteuid() == 0) return true;
  // Only root can give a file to another user; others can merely choose among the groups they
  // belong to.
  if (static_cast<std::uint32_t>(::geteuid()) != who.uid) return false;
  if (static_cast<std::uint32_t>(::getegid()) == who.gid) return true;
  // A size of zero asks only for the count, which then sizes the list.
  const int n = ::getgroups(0, nullptr);
  if (n <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(n));
  const int got = ::getgroups(n, groups.data());
  for (int i = 0; i < got; ++i)
    if (static_cast<std::uint32_t>(groups[static_cast<std::size_t>(i)]) == who.gid) return true;
  return false;
}

}  // namespace quendrix::platform
