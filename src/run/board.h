// The board's files as STATUS.DAT names them, and where each lies on this
// host. Every path is a board directory followed directly by a file name, as
// Telegard writes them: each directory setting ends with its separator (one
// that lacks it is given it, paths_of). A run opens each directory once and
// finds each file in it by its bare name (platform/directory.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/failure.h"
#include "telegard/systatrec.h"

namespace quendrix::run {

inline constexpr std::string_view status_name = "STATUS.DAT";
inline constexpr std::string_view tally_name = "QUENDRIX.DAT";
inline constexpr std::string_view laston_name = "LASTON.DAT";
inline constexpr std::string_view log_name = "SYSOP.LOG";
// Telegard's history of days, newest first, beside LASTON.DAT.
inline constexpr std::string_view zlog_name = "ZLOG.DAT";

struct board_paths {
  std::string gfilepath;  // data files: LASTON.DAT, ZLOG.DAT, the tally
  std::string afilepath;  // ANSI screens, and the journal of a change to one
  std::string trappath;   // SYSOP.LOG
};

// STATUS.DAT's three directory settings, each read as a directory.
board_paths paths_of(const telegard::systatrec& systat);

// A DOS path taken apart at its last separator: "AFILES\SUB\" and
// "NEW.ANS". A path that ends with a separator has an empty name.
struct dos_split {
  std::string directory;
  std::string name;
};
dos_split split_dos_path(std::string_view dos_path);

// A file of the board's: the directory it lies in, opened once, and its
// name there (as on disk when it exists, else as the board spells it).
struct board_file {
  std::string dos_path;  // the board's name for it, for messages
  platform::directory dir;
  std::string name;

  [[nodiscard]] std::string host_path() const { return dir.path_of(name); }
  // Where it lies with every link of its directory resolved, whatever the
  // current directory: for a sysop to find it by.
  [[nodiscard]] std::string real_host_path() const;
  // A failure of the host's, told with the board's name for the file.
  [[nodiscard]] platform::failure failed(const platform::failure& why) const {
    return platform::failure{dos_path, host_path(), why.reason};
  }
  [[nodiscard]] platform::failure failed(std::string reason) const {
    return platform::failure{dos_path, host_path(), std::move(reason)};
  }
};

// A file of Telegard's that a run reads (SYSOP.LOG, LASTON.DAT, ZLOG.DAT), opened as
// every such file is: a link of root's or of the run's own user followed.
// A run as root reads none by a second name (a hard link): where
// fs.protected_hardlinks is 0, a user who may write the board's directories
// may give any file they can reach, one only root may read, such a name.
platform::result<platform::file> open_telegard_file(const board_file& where);

// Opens the directory the DOS directory `dos_dir` names, relative to the
// board's, and finds `name` in it.
platform::result<board_file> locate(const platform::directory& board, const std::string& dos_dir, std::string_view name,
                                    const platform::environment& env);
// The same in a directory the run has opened already.
platform::result<board_file> locate_in(const platform::directory& dir, const std::string& dos_dir,
                                       std::string_view name);

}  // namespace quendrix::run
