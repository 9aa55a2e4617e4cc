#include "support/board.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "support/files.h"

namespace quendrix::testing {

board::board() {
  for (const std::string& dir : {gfiles(), afiles(), logs()}) ::mkdir(dir.c_str(), 0777);
  save_status();
  write_bytes(log_path(), "");
  set_laston(laston_record_named("Last Caller", 7));
}

void board::save_status() const { write_bytes(status_path(), status_dat(status)); }

std::string board::log_path(int days_ago) const {
  return path(days_ago == 0 ? "LOGS/SYSOP.LOG" : "LOGS/SYSOP" + std::to_string(days_ago) + ".LOG");
}

std::int32_t board::log_end() const { return static_cast<std::int32_t>(std::filesystem::file_size(log_path())); }

std::string board::journal_path(const std::string& name) const {
  return path("AFILES/" + name.substr(0, name.rfind('.')) + ".QJN");
}

std::string board::screen(const std::string& name) const { return read_bytes(screen_path(name)); }
std::string board::tally() const { return read_bytes(tally_path()); }
void board::set_tally(const tally_fields& t) const { write_bytes(tally_path(), tally_dat(t)); }
void board::log(const std::string& bytes) const { append_bytes(log_path(), bytes); }
void board::set_laston(const std::string& records) const { write_bytes(laston_path(), records); }

void board::logon(const std::string& name, std::int16_t number) {
  status.calls = static_cast<std::int16_t>(status.calls + 1);
  save_status();
  log(logon_line(name, status.calls) + activity_line);
  set_laston(laston_record_named(name, number));
}

void board::new_day(const std::string& date) {
  const int keep = status.backsysoplogs;
  if (keep >= 1) std::remove(log_path(keep).c_str());  // the oldest kept goes
  for (int n = keep - 1; n >= 1; --n)
    if (file_exists(log_path(n))) std::rename(log_path(n).c_str(), log_path(n + 1).c_str());
  log(day_summary(status));
  std::rename(log_path().c_str(), log_path(1).c_str());
  write_bytes(log_path(), day_heading(date));

  status.calls = status.newusers = status.pubpost = status.uploads = status.downloads = 0;
  status.uk = status.dk = 0;
  status.date = date;
  save_status();
}

run_result board::run(const std::vector<std::string>& args, run_options options) const {
  options.directory = dir_.path();
  return run_program(quendrix_binary(), args, options);
}

}  // namespace quendrix::testing
