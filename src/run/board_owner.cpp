#include "run/board_owner.h"

namespace quendrix::run {

namespace {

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
  if (owner->uid == 0) return status_opened{std::move(*f), std::nullopt};
  auto became = take_on(status, *owner, false);
  if (!became) return became.error();
  return status_opened{std::move(*f), *became};
}

}  // namespace quendrix::run
