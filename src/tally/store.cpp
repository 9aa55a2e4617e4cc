#include "tally/store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

namespace quendrix::tally {

using platform::problem;

platform::result<tally_file> tally_file::open_existing(const std::string& host_path) {
  auto f = platform::open_for_update(host_path);
  if (!f) return f.error();
  return tally_file(host_path, std::move(*f), false);
}

platform::result<tally_file> tally_file::open_for_reset(const std::string& host_path) {
  struct stat st {};
  if (::stat(host_path.c_str(), &st) == 0 || errno != ENOENT) {
    auto f = platform::open_for_update(host_path);
    if (!f) return f.error();
    return tally_file(host_path, std::move(*f), true);
  }
  auto created = platform::replacement::beside(host_path);
  if (!created) return created.error();
  return tally_file(host_path, std::move(*created));
}

tally_file::tally_file(std::string host_path, platform::file existing, bool reset)
    : host_path_(std::move(host_path)), existing_(std::move(existing)), reset_(reset) {}

tally_file::tally_file(std::string host_path, platform::replacement created)
    : host_path_(std::move(host_path)), created_(std::move(created)), reset_(true) {}

platform::file& tally_file::handle() { return created_ ? created_->handle() : existing_; }

platform::lock_outcome tally_file::lock() {
  const std::string& path = created_ ? created_->temp_path() : host_path_;
  return platform::lock_exclusively(handle(), path, lock_patience);
}

quendrixdat tally_file::load() const {
  if (created_) return {};
  return le::record_from<quendrixdat>(platform::read_prefix(existing_, quendrixdat_size));
}

problem tally_file::store(const quendrixdat& q) {
  const auto bytes = le::bytes_of(q);
  if (created_) {
    if (auto why = created_->write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      return why;
    if (auto why = created_->commit()) return why;
    stored_ = true;
    return std::nullopt;
  }

  struct stat st {};
  size_before_ = ::fstat(existing_.fd(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
  before_ = platform::read_prefix(existing_, quendrixdat_size);
  stored_ = true;
  if (auto why = platform::write_durably_at(existing_, 0, bytes)) {
    undo();
    return why;
  }
  // A reset leaves exactly one record; bytes past it were never read.
  if (reset_ && size_before_ > static_cast<std::int64_t>(quendrixdat_size)) {
    if (auto why = platform::truncate(existing_, quendrixdat_size)) {
      undo();
      return why;
    }
  }
  return std::nullopt;
}

void tally_file::undo() {
  if (!stored_) return;
  stored_ = false;
  if (created_) {
    ::unlink(created_->target().c_str());
    return;
  }
  platform::write_durably_at(existing_, 0, before_);
  if (size_before_ < static_cast<std::int64_t>(quendrixdat_size)) platform::truncate(existing_, size_before_);
}

}  // namespace quendrix::tally
