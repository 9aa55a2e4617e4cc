// QUENDRIX.DAT on disk: opened and locked for the whole run, so that runs on
// one board follow one another, and rewritten in place only as a step of a
// journalled change (tally/commit.h). It is Quendrix's own file: a link in
// its place is refused, never followed.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/privileges.h"
#include "tally/quendrixdat.h"

namespace quendrix::tally {

// How long a run waits for another run on the same board to finish.
inline constexpr std::chrono::milliseconds lock_patience{5000};

class tally_file {
 public:
  // A normal run: the existing file `name` in `dir`, for reading and
  // writing.
  static platform::result<tally_file> open_existing(const platform::directory& dir, const std::string& name);
  // A reset: the file, created empty under `name` when there is none yet;
  // a created file is removed again unless the reset's change was decided
  // (keep()).
  static platform::result<tally_file> open_or_create(const platform::directory& dir, const std::string& name);
  // A look at it that changes nothing: the existing file for reading only,
  // refused for what a run refuses (a link, a second name), its
  // permissions left as they are. Its lock is only looked at.
  static platform::result<tally_file> open_to_look(const platform::directory& dir, const std::string& name);

  // Waits for any other run on this board; held until the run ends.
  std::optional<platform::failure> lock();
  // Whether another run holds that lock now; nothing is waited for or taken.
  [[nodiscard]] platform::result<bool> locked_by_another_run() const;

  // An empty file is a first reset that never got as far as its change:
  // to every later run the same as no tally at all.
  [[nodiscard]] platform::result<bool> is_empty() const;

  // The record as stored; a file shorter than the record leaves the rest 0.
  [[nodiscard]] platform::result<quendrixdat> load() const;
  // The file's first bytes, as many as a record holds: what a change
  // compares before it rewrites them.
  [[nodiscard]] platform::result<std::string> first_bytes() const;

  // How long the file is: a tally of fewer bytes than the record is a whole
  // one all the same, without its date (keeps_date) or its place in the log
  // (tally/log_place.h, kept_place).
  [[nodiscard]] platform::result<std::int64_t> size() const;

  // Writes `record` over the start of the file and makes it durable; with
  // `exact_size` the file ends right after it.
  std::optional<platform::failure> overwrite(std::string_view record, bool exact_size);
  // The same, for a change that has no journal to finish it: should the
  // write fail, the file is put back as it was.
  std::optional<platform::failure> overwrite_or_put_back(std::string_view record, bool exact_size);

  void keep() { made_.keep(); }

  // Who owns the file.
  [[nodiscard]] platform::result<platform::owner> owner() const;

  [[nodiscard]] const platform::directory& dir() const { return dir_; }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  tally_file(platform::directory dir, std::string name, platform::file f, platform::durable::made_name made);

  platform::directory dir_;
  std::string name_;
  platform::file file_;
  platform::durable::made_name made_;  // by this run, and not yet kept
};

// The record's bytes as they lie in the file, the fields from byte 29 on
// tied to the first 29 (head_crc).
std::string record_bytes(const quendrixdat& q);

}  // namespace quendrix::tally
