// Root only as long as needed. A run or a runner started as root works as
// the board's owner, the owner and group of the very STATUS.DAT it reads,
// taken on before a byte of it is read: so a user who may write the board's
// directories can lead a run to nothing that user, or the board's owner,
// could not reach, and the files it makes belong to the board. A link is
// its maker's, as every link a run meets is (platform/directory.h): one a
// user made is opened as that user; one root made leads to the file's own
// owner. Root stays root only for a STATUS.DAT of root's own that no one
// else may write, by its one name: one that others may write holds their
// paths, and a second name may be a user's link to any file of root's.
#pragma once

#include <optional>

#include "platform/files.h"
#include "platform/privileges.h"
#include "run/board.h"

namespace quendrix::run {

struct taken_on {
  platform::owner who;
  bool made_the_link = false;  // who made STATUS.DAT's link, rather than the owner of the file
  platform::groups_given groups = platform::groups_given::the_accounts;
};

struct status_opened {
  platform::file file;
  std::optional<taken_on> became;  // when this opening gave up root
};

// STATUS.DAT, found as `status` in the board's directory, opened for
// reading (without waiting on a writer) by whom it belongs to. A failure
// (nothing there, a name that changed in between, a link that may not be
// followed) leaves the process as it was and nothing read: it never goes on
// as root with a file that is not root's.
platform::result<status_opened> open_as_its_owner(const board_file& status);

}  // namespace quendrix::run
