#include "run/board_owner.h"

#include <string>

namespace quendrix::run {

namespace {

// Permission bits as chmod takes them: "0664".
std::string in_octal(std::uint32_t mode) {
  std::string digits;
  for (int shift = 9; shift >= 0; shift -= 3) digits += static_cast<char>('0' + ((mode >> shift) & 7));
  return digits;
}

// Why a STATUS.DAT of root's may still hold paths another user chose:
// others may write it (a user may link a file of root's they may write, and
// the nodes' Telegard writes one its group may write), or it has a second
// name, which a user may give any file of root's they can reach where
// fs.protected_hardlinks is 0. Nothing when it is root's alone.
platform::result<std::optional<std::string>> not_roots_alone(const platform::file& f) {
  auto others = platform::others_may_write(f);
  if (!others) return others.error();
  if (*others) {
    return std::optional<std::string>("belongs to root, yet others may write it (mode " + in_octal(**others) +
                                      "), so its paths may be theirs; a run as root reads it only when root alone "
                                      "may write it");
  }
  auto stamp = platform::stamp_of(f);
  if (!stamp) return stamp.error();
  if (stamp->names > 1) {
    return std::optional<std::string>("belongs to root, yet has " + std::to_string(stamp->names) +
                                      " names (hard links), so it may be any file of root's that a user linked "
                                      "here; a run as root reads it only by its one name");
  }
  return std::optional<std::string>();
}

platform::result<taken_on> take_on(const board_file& status, const platform::owner& who, bool made_the_link) {
  auto given = platform::become(who);
  if (!given) {
    return status.failed((made_the_link ? "cannot run as the user who made this link, " : "cannot run as its owner, ") +
                         who.described() + ": " + given.error().reason);
  }
  return taken_on{who, made_the_link, *given};
}

}  // namespace

platform::result<status_opened> open_as_its_owner(const board_file& status) {
  const auto open = [&status]() -> platform::result<platform::file> {
    auto f = status.dir.open_for_reading(status.name, platform::links::follow);
    if (!f) return status.failed(f.error());
    return std::move(*f);
  };
  if (!platform::running_as_root()) {
    auto f = open();
    if (!f) return f.error();
    return status_opened{std::move(*f), std::nullopt};
  }

  // A link of a user's is opened as that user, and no further look is
  // needed: whatever stands there by then is read with that user's rights.
  auto kind = status.dir.kind_of(status.name);
  if (!kind) return status.failed(kind.error());
  if (*kind == platform::entry_kind::link) {
    auto maker = platform::owner_of_entry(status.dir, status.name);
    if (!maker) return status.failed(maker.error());
    if (maker->uid != 0) {
      auto became = take_on(status, *maker, true);
      if (!became) return became.error();
      auto f = open();
      if (!f) return f.error();
      return status_opened{std::move(*f), *became};
    }
  }
  // Root's link, or a file: opened as root, which follows root's links
  // alone (a user's link put there meanwhile is refused), then the owner of
  // the file it opened is taken on before it is read.
  auto f = open();
  if (!f) return f.error();
  auto owner = platform::owner_of(*f);
  if (!owner) return status.failed(owner.error());
  if (owner->uid == 0) {
    auto why = not_roots_alone(*f);
    if (!why) return status.failed(why.error());
    if (*why) return status.failed(**why);
    return status_opened{std::move(*f), std::nullopt};
  }
  auto became = take_on(status, *owner, false);
  if (!became) return became.error();
  return status_opened{std::move(*f), *became};
}

}  // namespace quendrix::run
