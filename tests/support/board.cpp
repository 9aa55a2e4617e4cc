#include "support/board.h"

#include <sys/stat.h>

#include <cstdio>

#include "support/files.h"

namespace quendrix::testing {

board::board() {
  for (const char* sub : {"GFILES", "AFILES", "LOGS"}) ::mkdir((dir_ / sub).c_str(), 0777);
  save_status();
  write_bytes(dir_ / "LOGS/SYSOP.LOG", "");
  set_laston(laston_record_named("Last Caller", 7));
}

void board::save_status() const { write_bytes(dir_ / "STATUS.DAT", status_dat(status)); }

std::string board::screen() const { return read_bytes(dir_ / "AFILES/LOGON1.ANS"); }
std::string board::tally() const { return read_bytes(dir_ / "GFILES/QUENDRIX.DAT"); }
void board::set_tally(const tally_fields& t) const { write_bytes(dir_ / "GFILES/QUENDRIX.DAT", tally_dat(t)); }
void board::log(const std::string& bytes) const { append_bytes(dir_ / "LOGS/SYSOP.LOG", bytes); }
void board::set_laston(const std::string& records) const { write_bytes(dir_ / "GFILES/LASTON.DAT", records); }

void board::logon(const std::string& name, std::int16_t number) {
  status.calls = static_cast<std::int16_t>(status.calls + 1);
  save_status();
  log(logon_line(name, status.calls) + activity_line);
  set_laston(laston_record_named(name, number));
}

void board::new_day(const std::string& date) {
  const auto old_log = [this](int days_ago) { return dir_ / ("LOGS/SYSOP" + std::to_string(days_ago) + ".LOG"); };
  const int keep = status.backsysoplogs;
  std::remove(old_log(keep).c_str());
  for (int n = keep - 1; n >= 1; --n)
    if (file_exists(old_log(n))) std::rename(old_log(n).c_str(), old_log(n + 1).c_str());
  log(day_summary(status));
  std::rename((dir_ / "LOGS/SYSOP.LOG").c_str(), old_log(1).c_str());
  write_bytes(dir_ / "LOGS/SYSOP.LOG", day_heading(date));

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
