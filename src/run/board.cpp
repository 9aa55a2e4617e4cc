#include "run/board.h"

#include <string>

#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/privileges.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

namespace {

// A directory setting as Telegard's own editor writes it, with its
// separator at the end. A hand-edited STATUS.DAT may lack it; the setting
// still names that directory, so the separator is added, and every file is
// looked for in it, the screen as the tally and the log. Empty (the
// board's own directory) and a drive alone ("C:", that drive's current
// directory) name a directory as they are.
std::string as_directory(std::string setting) {
  if (setting.empty()) return setting;
  const char last = setting.back();
  if (last == '\\' || last == '/') return setting;
  if (setting.size() == 2 && last == ':') return setting;
  return setting + '\\';
}

}  // namespace

board_paths paths_of(const telegard::systatrec& systat) {
  return board_paths{as_directory(telegard::strtp2c(systat.gfilepath)),
                     as_directory(telegard::strtp2c(systat.afilepath)),
                     as_directory(telegard::strtp2c(systat.trappath))};
}

std::string board_file::real_host_path() const {
  std::string path = dir.real_path();
  if (path.empty() || path.back() != '/') path += '/';
  return platform::host::with_host_separators(path + name);
}

dos_split split_dos_path(std::string_view dos_path) {
  // DOS takes either slash; "C:NAME" has its name right after the drive.
  std::size_t cut = dos_path.find_last_of("\\/");
  // "C:NAME" has no slash, so the cut falls on the colon at 1 and gives "C:" and "NAME".
  if (cut == std::string_view::npos && dos_path.size() >= 2 && dos_path[1] == ':') cut = 1;
  if (cut == std::string_view::npos) return {{}, std::string(dos_path)};
  return {std::string(dos_path.substr(0, cut + 1)), std::string(dos_path.substr(cut + 1))};
}

platform::result<platform::file> open_telegard_file(const board_file& where) {
  auto f = where.dir.open_for_reading(where.name, platform::links::follow);
  if (!f || !platform::running_as_root()) return f;
  auto stamp = platform::stamp_of(*f);
  if (!stamp) return stamp.error();
  if (stamp->names > 1) {
    return platform::failure{where.dos_path, where.host_path(),
                             "it has " + std::to_string(stamp->names) +
                                 " names (hard links), and a run as root reads no file of Telegard's by a second "
                                 "name, which may be a user's link to a file only root may read"};
  }
  return f;
}

platform::result<board_file> locate_in(const platform::directory& dir, const std::string& dos_dir,
                                       std::string_view name) {
  const std::string dos_path = dos_dir + std::string(name);
  const std::string spelled = platform::host::spelled_for_host(name);
  auto found = dir.find(spelled);
  if (!found) return platform::failure{dos_path, dir.path_of(spelled), found.error().reason};
  // A missing file is no failure: the name then stays as spelled for the host.
  return board_file{dos_path, dir, found->value_or(spelled)};
}

platform::result<board_file> locate(const platform::directory& board, const std::string& dos_dir, std::string_view name,
                                    const platform::environment& env) {
  const std::string dos_path = dos_dir + std::string(name);
  auto host_dir = platform::host_path(dos_dir, env);
  if (!host_dir) return platform::failure{dos_path, "", host_dir.error().reason};
  auto dir = board.open_below(*host_dir);
  if (!dir) {
    const std::string shown = *host_dir + platform::host::spelled_for_host(name);
    return platform::failure{dos_path, shown, dir.error().reason};
  }
  return locate_in(*dir, dos_dir, name);
}

}  // namespace quendrix::run
