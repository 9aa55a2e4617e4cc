#include "run/board.h"

#include <string>

#include "platform/files.h"
#include "platform/host_names.h"
#include "platform/privileges.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

board_paths paths_of(const telegard::systatrec& systat) {
  return board_paths{telegard::strtp2c(systat.gfilepath), telegard::strtp2c(systat.afilepath),
                     telegard::strtp2c(systat.trappath)};
}

dos_split split_dos_path(std::string_view dos_path) {
  // DOS takes either slash; "C:NAME" has its name right after the drive.
  std::size_t cut = dos_path.find_last_of("\\/");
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
