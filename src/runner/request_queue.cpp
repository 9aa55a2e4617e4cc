#include "runner/request_queue.h"

#include <algorithm>
#include <vector>

#include "runner/request_name.h"
#include "runner/request_text.h"

namespace quendrix::runner {

namespace {

// As many odd names as are ever said: a directory full of them says no more.
constexpr std::size_t most_odd_names = 100;

// At most a byte more than a request may hold, read without following a
// link or waiting on a writer: what is not a plain file is refused unread.
// Its stamp comes with it; nothing when the request is gone.
struct read_request {
  platform::result<std::string> text;
  platform::file_stamp stamp;
};

std::optional<read_request> read_now(const platform::directory& board, const std::string& name) {
  const auto refused = [&name](std::string reason) {
    return read_request{platform::failure{name, name, std::move(reason)}, {}};
  };
  auto kind = board.kind_of(name);
  if (!kind) return refused("it cannot be read: " + kind.error().reason);
  switch (*kind) {
    case platform::entry_kind::missing:
      return std::nullopt;
    case platform::entry_kind::directory:
      return refused("it is a directory");
    case platform::entry_kind::link:
    case platform::entry_kind::other:
      return refused("it is not a plain file");
    case platform::entry_kind::regular:
      break;
  }
  auto f = board.open_for_reading(name, platform::links::refuse);
  if (!f) return refused("it cannot be read: " + f.error().reason);
  auto stamp = platform::stamp_of(*f);
  if (!stamp) return refused("it cannot be read: " + stamp.error().reason);
  // A batch line writes a file of its own; one with other names too is a
  // file someone else's name leads to.
  if (stamp->names > 1) return refused("it is not a plain file: it has other names (hard links)");
  auto bytes = platform::read_at(*f, 0, request_limit + 1);
  if (!bytes) return refused("it cannot be read: " + bytes.error().reason);
  return read_request{std::move(*bytes), *stamp};
}

// What a request that is not a plain file is stamped with: the state it is
// in as a name, so that one that cannot be removed is not answered again
// until it changes.
platform::file_stamp stamp_of_name(const platform::directory& board, const std::string& name) {
  auto kind = board.kind_of(name);
  return platform::file_stamp{kind ? static_cast<std::int64_t>(*kind) : -1, 0};
}

}  // namespace

void request_queue::look_at_all() {
  auto names = board_.names();
  if (!names) return;  // looked at again at the next change
  for (const std::string& name : *names) changed(name);
}

void request_queue::changed(const std::string& name) {
  if (is_request_name(name)) {
    dirty_.insert(name);
  } else if (looks_like_a_request(name) && odd_said_.size() < most_odd_names && odd_said_.count(name) == 0) {
    odd_said_.insert(name);
    odd_to_say_.insert(name);
  }
}

std::optional<std::string> request_queue::take_odd_name() {
  if (odd_to_say_.empty()) return std::nullopt;
  std::string name = *odd_to_say_.begin();
  odd_to_say_.erase(odd_to_say_.begin());
  return name;
}

void request_queue::unqueue(const std::string& name) {
  if (const auto q = queued_by_name_.find(name); q != queued_by_name_.end()) {
    queue_.erase(q->second);
    queued_by_name_.erase(q);
  }
}

void request_queue::look_at(const std::string& name) {
  std::optional<read_request> read = read_now(board_, name);
  unqueue(name);
  if (!read) {
    growing_.erase(name);
    stuck_.erase(name);
    return;
  }
  const platform::file_stamp stamp = read->text ? read->stamp : stamp_of_name(board_, name);
  if (const auto stuck = stuck_.find(name); stuck != stuck_.end()) {
    if (stuck->second == stamp) return;
    stuck_.erase(stuck);
  }
  if (read->text && !request_is_complete(*read->text)) {
    // Whole once it has not changed for the settle time.
    const auto now = clock::now();
    auto [it, added] = growing_.try_emplace(name, growing{*read->text, now});
    if (!added && it->second.text != *read->text) it->second = growing{*read->text, now};
    if (now - it->second.since < settle_time) return;
  }
  growing_.erase(name);
  const age key{stamp.written_ns, name};
  queued_by_name_[name] = key;
  queue_.emplace(key, whole_request{name, std::move(read->text)});
}

std::optional<whole_request> request_queue::next() {
  // Requests that have stopped growing are looked at once more.
  const auto now = clock::now();
  for (const auto& [name, g] : growing_)
    if (now - g.since >= settle_time) dirty_.insert(name);
  for (const std::string& name : std::exchange(dirty_, {})) look_at(name);
  if (queue_.empty()) return std::nullopt;
  auto oldest = queue_.extract(queue_.begin());
  queued_by_name_.erase(oldest.mapped().name);
  return std::move(oldest.mapped());
}

std::optional<std::chrono::milliseconds> request_queue::time_to_settle() const {
  std::optional<std::chrono::milliseconds> soonest;
  const auto now = clock::now();
  for (const auto& [name, g] : growing_) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(g.since + settle_time - now);
    const auto wait = std::max(left, std::chrono::milliseconds(0));
    if (!soonest || wait < *soonest) soonest = wait;
  }
  return soonest;
}

void request_queue::hold(const std::string& name) {
  auto read = read_now(board_, name);
  if (!read) return;
  stuck_[name] = read->text ? read->stamp : stamp_of_name(board_, name);
}

}  // namespace quendrix::runner
