// The board's files as STATUS.DAT names them, and where each lies on this
// host. Every path is a board directory followed directly by a file name, as
// Telegard writes them: no separator is added.
#pragma once

#include <string>
#include <string_view>

#include "platform/dospath.h"
#include "platform/failure.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

struct board_paths {
  std::string gfilepath;  // data files: LASTON.DAT, the tally
  std::string afilepath;  // ANSI screens, and the journal of a change to one
  std::string trappath;   // SYSOP.LOG

  [[nodiscard]] std::string tally() const { return gfilepath + "QUENDRIX.DAT"; }
  [[nodiscard]] std::string journal() const;
  [[nodiscard]] std::string laston() const { return gfilepath + "LASTON.DAT"; }
  [[nodiscard]] std::string log() const { return trappath + "SYSOP.LOG"; }
  [[nodiscard]] std::string screen(std::string_view name) const { return afilepath + std::string(name); }
};

board_paths paths_of(const telegard::systatrec& systat);

// A file by its DOS name and its place here.
struct board_file {
  std::string dos_path;
  std::string host_path;

  // A failure of the host's, told with the board's name for the file.
  [[nodiscard]] platform::failure failed(const platform::failure& why) const {
    return platform::failure{dos_path, host_path, why.reason};
  }
  [[nodiscard]] platform::failure failed(std::string reason) const {
    return platform::failure{dos_path, host_path, std::move(reason)};
  }
};

platform::result<board_file> locate(const std::string& dos_path, const platform::environment& env);

}  // namespace quendrix::run
