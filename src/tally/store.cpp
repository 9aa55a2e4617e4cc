#include "tally/store.h"

#include <cstddef>
#include <span>
#include <utility>

#include "platform/directory_entries.h"
#include "platform/interrupts.h"
#include "platform/signals_held.h"

namespace quendrix::tally {

using platform::failure;

platform::result<tally_file> tally_file::open_existing(const std::string& host_path) {
  auto f = platform::open_for_update(host_path);
  if (!f) return f.error();
  return tally_file(host_path, std::move(*f), false);
}

platform::result<tally_file> tally_file::open_or_create(const std::string& host_path) {
  const auto exists = platform::name_exists(host_path);
  if (!exists) return exists.error();
  if (*exists) return open_existing(host_path);
  // An interrupt between making the file and noting it would leave it.
  const platform::signals_held noting;
  auto f = platform::create_new(host_path);
  if (!f) return f.error();
  if (!*f) return open_existing(host_path);  // another reset made it meanwhile
  platform::remove_on_interrupt(host_path);
  tally_file created(host_path, std::move(**f), true);
  // The tally's name must be on disk before the change that fills it is
  // decided: the file's own flush need not carry its directory's.
  if (auto why = platform::make_name_durable(host_path)) return *why;
  return created;
}

tally_file::tally_file(std::string host_path, platform::file f, bool created)
    : host_path_(std::move(host_path)), file_(std::move(f)), created_(created) {}

tally_file::tally_file(tally_file&& other) noexcept
    : host_path_(std::move(other.host_path_)),
      file_(std::move(other.file_)),
      created_(std::exchange(other.created_, false)) {}

tally_file::~tally_file() {
  if (!created_) return;
  platform::forget_on_interrupt(host_path_);
  platform::remove_durably(host_path_);
}

std::optional<failure> tally_file::lock() { return platform::lock_exclusively(file_, lock_patience); }

platform::result<bool> tally_file::is_empty() const {
  auto size = platform::size_of(file_);
  if (!size) return size.error();
  return *size == 0;
}

platform::result<quendrixdat> tally_file::load() const {
  auto bytes = platform::read_at(file_, 0, quendrixdat_size);
  if (!bytes) return bytes.error();
  return le::record_from<quendrixdat>(*bytes);
}

platform::result<bool> tally_file::keeps_date() const {
  auto size = platform::size_of(file_);
  if (!size) return size.error();
  return *size > static_cast<std::int64_t>(offsetof(quendrixdat, date));
}

std::optional<failure> tally_file::overwrite(std::string_view record, bool exact_size) {
  // Cut first: the flush after the write then covers the new size too.
  if (exact_size) {
    auto size = platform::size_of(file_);
    if (!size) return size.error();
    if (*size > static_cast<std::int64_t>(record.size())) {
      if (auto why = platform::truncate(file_, static_cast<std::int64_t>(record.size()))) return why;
    }
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(record.data());
  return platform::write_durably_at(file_, 0, std::span(data, record.size()));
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
    const auto* old = reinterpret_cast<const std::uint8_t*>(before->data());
    platform::write_durably_at(file_, 0, std::span(old, before->size()));
    if (*size_before < static_cast<std::int64_t>(record.size())) platform::truncate(file_, *size_before);
  }
  return why;
}

void tally_file::keep() {
  if (!created_) return;
  created_ = false;
  platform::forget_on_interrupt(host_path_);
}

std::string record_bytes(const quendrixdat& q) {
  const auto bytes = le::bytes_of(q);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace quendrix::tally
