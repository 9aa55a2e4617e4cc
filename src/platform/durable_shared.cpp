// What made names and new files do the same on every host: a name is noted
// for removal when it is made and removed or kept by the host's own calls
// (platform/<host>/durable.cpp); a new file is written and flushed through
// them.
#include <utility>

#include "platform/durable.h"
#include "platform/new_file_name.h"
#include "platform/write_all.h"
#include "tally/change_files.h"

namespace quendrix::platform::durable {

made_name::made_name(made_name&& other) noexcept
    : dir_(std::move(other.dir_)), name_(std::move(other.name_)), noted_(other.noted_) {
  other.dir_.reset();
  other.noted_ = false;
}

made_name& made_name::operator=(made_name&& other) noexcept {
  if (this != &other) {
    drop();
    dir_ = std::move(other.dir_);
    name_ = std::move(other.name_);
    noted_ = other.noted_;
    other.dir_.reset();
    other.noted_ = false;
  }
  return *this;
}

made_name::~made_name() { drop(); }

failure not_noted(const std::string& shown) {
  return failure{shown, shown,
                 "cannot make it: the run already holds the " + std::to_string(tally::most_new_files_at_once) +
                     " new files it may hold at once, each removed should the run be stopped"};
}

new_file::new_file(const directory& d, std::string name, file f)
    : made_(d, name), name_(std::move(name)), file_(std::move(f)) {}

new_file::new_file(new_file&& other) noexcept
    : made_(std::move(other.made_)), name_(std::move(other.name_)), file_(std::move(other.file_)) {}

new_file::~new_file() = default;

std::optional<failure> new_file::write(std::string_view bytes) {
  return write_all(file_.native(), bytes, file_.path());
}

std::optional<failure> new_file::flush() { return durable::flush(file_); }

void new_file::hand_over() { made_.keep(); }

bool is_new_file_name(std::string_view name) { return has_new_file_shape(name); }

}  // namespace quendrix::platform::durable
