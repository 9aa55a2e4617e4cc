// QUENDRIX.DAT on disk: opened and locked for the whole run, so that runs on
// one board follow one another, and rewritten in place only as a step of a
// journalled change (tally/commit.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"
#include "tally/quendrixdat.h"

namespace quendrix::tally {

// How long a run waits for another run on the same board to finish.
inline constexpr std::chrono::milliseconds lock_patience{5000};

class tally_file {
 public:
  // A normal run: the existing file, for reading and writing.
  static platform::result<tally_file> open_existing(const std::string& host_path);
  // A reset: the file, created empty under the name as given when there is
  // none yet; a created file is removed again unless the reset's change
  // was decided (keep()).
  static platform::result<tally_file> open_or_create(const std::string& host_path);

  tally_file(tally_file&& other) noexcept;
  tally_file& operator=(tally_file&&) = delete;
  tally_file(const tally_file&) = delete;
  tally_file& operator=(const tally_file&) = delete;
  ~tally_file();

  // Waits for any other run on this board; held until the run ends.
  std::optional<platform::failure> lock();

  // An empty file is a first reset that never got as far as its change:
  // to every later run the same as no tally at all.
  [[nodiscard]] platform::result<bool> is_empty() const;

  // The record as stored; a file shorter than the record leaves the rest 0.
  [[nodiscard]] platform::result<quendrixdat> load() const;

  // Whether the file reaches past the 20 bytes written before the tally
  // carried a date: a 20-byte tally's day is unknown, not an empty date.
  [[nodiscard]] platform::result<bool> keeps_date() const;

  // Writes `record` over the start of the file and makes it durable; with
  // `exact_size` the file ends right after it.
  std::optional<platform::failure> overwrite(std::string_view record, bool exact_size);
  // The same, for a change that has no journal to finish it: should the
  // write fail, the file is put back as it was.
  std::optional<platform::failure> overwrite_or_put_back(std::string_view record, bool exact_size);

  void keep();

  [[nodiscard]] const std::string& host_path() const { return host_path_; }

 private:
  tally_file(std::string host_path, platform::file f, bool created);

  std::string host_path_;
  platform::file file_;
  bool created_ = false;  // by this run, and not yet kept
};

// The record's bytes as they lie in the file.
std::string record_bytes(const quendrixdat& q);

}  // namespace quendrix::tally
