/*
 * Changes and checks the ownership of a directory tree for tests. Both walks treat the root
 * separately, because the directory iterator yields only what is under it, and both act on links
 * themselves.
 */
#include "support/owners.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace quendrix::testing {

namespace fs = std::filesystem;

unsigned uid_without_an_account() {
  for (unsigned uid = 4000001;; ++uid)
    if (::getpwuid(uid) == nullptr) return uid;
}

void give_tree_to(const std::string& root, unsigned id) {
  if (::lchown(root.c_str(), id, id) != 0) throw std::runtime_error("cannot give away " + root);
  // The iterator does not descend into linked directories by default, so nothing outside the tree
  // changes hands.
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (::lchown(e.path().c_str(), id, id) != 0) throw std::runtime_error("cannot give away " + e.path().string());
}

std::vector<std::string> not_owned_by(const std::string& root, unsigned id) {
  std::vector<std::string> others;
  const auto look = [&](const fs::path& p, const std::string& shown) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return;  // gone meanwhile
    if (st.st_uid != id || st.st_gid != id)
      others.push_back(shown + " (uid " + std::to_string(st.st_uid) + ", gid " + std::to_string(st.st_gid) + ")");
  };
  look(root, ".");
  std::error_code error;
  // If the root cannot be opened, the error code overload gives an empty walk instead of throwing.
  for (const auto& e : fs::recursive_directory_iterator(root, error))
    look(e.path(), e.path().lexically_relative(root).string());
  return others;
}

}  // namespace quendrix::testing
