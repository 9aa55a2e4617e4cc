// A Telegard board in a temporary directory, laid out as its STATUS.DAT
// says, and runs of the real quendrix program on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/telegard_files.h"
#include "support/temp_dir.h"

namespace quendrix::testing {

class board {
 public:
  // Directories GFILES/, AFILES/ and LOGS/ as STATUS.DAT names them, an
  // empty SYSOP.LOG and a LASTON.DAT whose first caller is "Last Caller" #7.
  board();

  status_fields status;
  void save_status() const;

  [[nodiscard]] std::string path(const std::string& relative) const { return dir_ / relative; }
  [[nodiscard]] const std::string& root() const { return dir_.path(); }

  // Where the board's files are on the host, as STATUS.DAT names them.
  [[nodiscard]] std::string status_path() const { return path("STATUS.DAT"); }
  [[nodiscard]] std::string gfiles() const { return path("GFILES"); }
  [[nodiscard]] std::string afiles() const { return path("AFILES"); }
  [[nodiscard]] std::string logs() const { return path("LOGS"); }
  [[nodiscard]] std::string tally_path() const { return path("GFILES/QUENDRIX.DAT"); }
  [[nodiscard]] std::string laston_path() const { return path("GFILES/LASTON.DAT"); }
  [[nodiscard]] std::string screen_path(const std::string& name = "LOGON1.ANS") const { return path("AFILES/" + name); }
  // The journal of a change to the screen `name`, beside it.
  [[nodiscard]] std::string journal_path(const std::string& name = "LOGON1.ANS") const;
  // SYSOP.LOG, or with `days_ago` the old log SYSOPn.LOG of that day.
  [[nodiscard]] std::string log_path(int days_ago = 0) const;
  // SYSOP.LOG's size: the position a run that has read all of it resumes
  // from.
  [[nodiscard]] std::int32_t log_end() const;

  [[nodiscard]] std::string screen(const std::string& name = "LOGON1.ANS") const;  // the bytes of AFILES/name
  [[nodiscard]] std::string tally() const;                                         // of QUENDRIX.DAT
  void set_tally(const tally_fields& t) const;
  void log(const std::string& bytes) const;  // appended to LOGS/SYSOP.LOG
  void set_laston(const std::string& records) const;

  // A completed logon with activity: the log gets its lines, STATUS.DAT its
  // counters, LASTON.DAT the caller.
  void logon(const std::string& name, std::int16_t number);

  // Telegard's day start at the first logon of a new day (as sampleboard
  // newday makes it): the old sysop logs move up a day (SYSOP.LOG, with the
  // day's summary at its end, becomes SYSOP1.LOG; at most
  // status.backsysoplogs are kept), a new SYSOP.LOG begins with the day's
  // heading, and STATUS.DAT's counters are zeroed and its date set. The
  // first caller's logon comes after this (logon()).
  void new_day(const std::string& date);

  run_result run(const std::vector<std::string>& args, run_options options = {}) const;
  run_result reset() const { return run({"LOGON1.ANS", "RESET"}); }
  run_result normal() const { return run({"LOGON1.ANS"}); }

 private:
  temp_dir dir_;
};

}  // namespace quendrix::testing
