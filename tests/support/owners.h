// Owners of a board's files, for the runs that root starts on a board a
// user keeps: who is given the board, and who owns what a run made there.
#pragma once

#include <string>
#include <vector>

namespace quendrix::testing {

// The account a board is most often given in these tests.
inline constexpr unsigned nobody = 65534;

// A user number with no entry in /etc/passwd (a node's uid, files restored
// from another system), as the system's own lookup tells.
unsigned uid_without_an_account();

// Gives `root` and everything under it to `id`, user and group, links
// themselves and not what they lead to.
void give_tree_to(const std::string& root, unsigned id);

// `root` and each entry under it whose owner or group is not `id`, as paths
// relative to `root` ("." for itself) and who owns them: "AFILES/LOGON1.ANS
// (uid 0, gid 0)". Empty when `id` owns them all.
std::vector<std::string> not_owned_by(const std::string& root, unsigned id);

}  // namespace quendrix::testing
