#include "tally/store.h"

#include <cstddef>
#include <utility>

namespace quendrix::tally {

using platform::failure;
namespace durable = platform::durable;

namespace {

// Quendrix's own file has its own name alone: a second name (a hard link a
// user made to a file of someone else's) would have the run write into
// that file.
std::optional<failure> one_name_only(const platform::file& f) {
  auto stamp = platform::stamp_of(f);
  if (!stamp) return stamp.error();
  if (stamp->names > 1)
    return failure{f.path(), f.path(),
                   "it has " + std::to_string(stamp->names) +
                       " names (hard links), and Quendrix's own file has its own name alone"};
  return std::nullopt;
}

}  // namespace

platform::result<tally_file> tally_file::open_existing(const platform::directory& dir, const std::string& name) {
  auto f = dir.open_for_update(name, platform::links::refuse);
  if (!f) return f.error();
  if (auto why = one_name_only(*f)) return *why;
  // Whoever may open it may hold its lock: no one but the board's owner and
  // group need to.
  if (auto why = durable::close_to_others(*f)) return *why;
  return tally_file(dir, name, std::move(*f), {});
}

platform::result<tally_file> tally_file::open_to_look(const platform::directory& dir, const std::string& name) {
  auto f = dir.open_for_reading(name, platform::links::refuse);
  if (!f) return f.error();
  if (auto why = one_name_only(*f)) return *why;
  return tally_file(dir, name, std::move(*f), {});
}

platform::result<tally_file> tally_file::open_or_create(const platform::directory& dir, const std::string& name) {
  auto created = durable::create(dir, name, durable::openers::owner_and_group);
  if (!created) return created.error();
  if (!*created) return open_existing(dir, name);  // there already, or another reset made it meanwhile
  return tally_file(dir, name, std::move((*created)->f), std::move((*created)->name));
}

tally_file::tally_file(platform::directory dir, std::string name, platform::file f, durable::made_name made)
    : dir_(std::move(dir)), name_(std::move(name)), file_(std::move(f)), made_(std::move(made)) {}

std::optional<failure> tally_file::lock() { return platform::lock_exclusively(dir_, name_, file_, lock_patience); }

platform::result<bool> tally_file::locked_by_another_run() const { return platform::locked_elsewhere(file_); }

platform::result<platform::owner> tally_file::owner() const { return platform::owner_of(file_); }

platform::result<bool> tally_file::is_empty() const {
  auto size = platform::size_of(file_);
  if (!size) return size.error();
  return *size == 0;
}

platform::result<quendrixdat> tally_file::load() const {
  auto bytes = first_bytes();
  if (!bytes) return bytes.error();
  return le::record_from<quendrixdat>(*bytes);
}

platform::result<std::string> tally_file::first_bytes() const { return platform::read_at(file_, 0, quendrixdat_size); }

platform::result<std::int64_t> tally_file::size() const { return platform::size_of(file_); }

std::optional<failure> tally_file::overwrite(std::string_view record, bool exact_size) {
  // Cut first: the flush after the write then covers the new size too.
  if (exact_size) {
    auto size = platform::size_of(file_);
    if (!size) return size.error();
    if (*size > static_cast<std::int64_t>(record.size())) {
      if (auto why = durable::cut(file_, static_cast<std::int64_t>(record.size()))) return why;
    }
  }
  if (auto why = durable::write_at(file_, 0, record)) return why;
  return durable::flush(file_);
}

std::optional<failure> tally_file::overwrite_or_put_back(std::string_view record, bool exact_size) {
  // What was there, to put back should the write fail part way (a full
  // disk, a size limit): a record half old and half new is worse than
  // either.
  auto size_before = platform::size_of(file_);
  if (!size_before) return size_before.error();
  auto before = platform::read_at(file_, 0, record.size());
  if (!before) return before.error();
  auto why = overwrite(record, exact_size);
  if (why) {
    if (!durable::write_at(file_, 0, *before)) static_cast<void>(durable::flush(file_));
    if (*size_before < static_cast<std::int64_t>(record.size())) static_cast<void>(durable::cut(file_, *size_before));
  }
  return why;
}

std::string record_bytes(const quendrixdat& q) {
  // Every run of this program keeps the place of the position it writes
  // (tally/log_place.h, keep_place): the place is tied to the first 29
  // bytes it is written with.
  quendrixdat sealed = q;
  sealed.head_crc = head_crc_of(q);
  const auto bytes = le::bytes_of(sealed);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace quendrix::tally
