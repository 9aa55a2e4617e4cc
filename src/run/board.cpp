#include "run/board.h"

#include "tally/journal.h"
#include "telegard/strtp2c.h"

namespace quendrix::run {

// Beside the screens: a change that needs a journal puts a new screen in
// that directory, so it can always be written then, where the data
// directory, whose tally is only ever rewritten in place, need not be.
std::string board_paths::journal() const { return afilepath + std::string(tally::journal_name); }

board_paths paths_of(const telegard::systatrec& systat) {
  return board_paths{telegard::strtp2c(systat.gfilepath), telegard::strtp2c(systat.afilepath),
                     telegard::strtp2c(systat.trappath)};
}

platform::result<board_file> locate(const std::string& dos_path, const platform::environment& env) {
  auto host = platform::host_path(dos_path, env);
  if (!host) return host.error();
  return board_file{dos_path, *host};
}

}  // namespace quendrix::run
