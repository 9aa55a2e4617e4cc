// QUENDRIX.DAT on disk: loaded at the start of a run, written at its end,
// and locked in between so that runs on the same board follow one another.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  // A reset run: the file to be replaced; it need not exist.
  static platform::result<tally_file> open_for_reset(const std::string& host_path);

  // Waits for any other run on this board; held until the run ends.
  platform::lock_outcome lock();

  // The record as stored; a file shorter than the record leaves the rest 0.
  [[nodiscard]] quendrixdat load() const;

  // Writes the record durably. An existing file is overwritten in place, so
  // a failed write is put back as it was; a reset run that creates the file
  // writes a new one and renames it into place.
  platform::problem store(const quendrixdat& q);

  // Puts back the file as it was before store(), when a later step of the
  // run failed and the run must change nothing.
  void undo();

 private:
  tally_file(std::string host_path, platform::file existing, bool reset);
  tally_file(std::string host_path, platform::replacement created);

  platform::file& handle();

  std::string host_path_;
  platform::file existing_;
  std::optional<platform::replacement> created_;
  bool reset_ = false;
  std::vector<std::uint8_t> before_;  // the old record's bytes, to put back
  std::int64_t size_before_ = 0;
  bool stored_ = false;
};

}  // namespace quendrix::tally
