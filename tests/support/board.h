// A Telegard board in a temporary directory, laid out as its STATUS.DAT
// says, played the way Telegard logs its calls, and runs of the real
// quendrix program on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/telegard_files.h"
#include "support/temp_dir.h"

namespace quendrix::testing {

// How a call comes in, as Telegard tells them apart.
struct call_options {
  // At the board's own keyboard: the logon line says "(Keyboard)", no call
  // is counted and LASTON.DAT is left alone (Telegard counts only the
  // callers who come in by modem).
  bool local = false;
  // A new user's signup, which Telegard counts before the logon itself.
  bool new_user = false;
  // The date of the call when it is not the day Telegard last began
  // (status.lastdate): the first logon of a new day, which starts it.
  std::string date{};
};

class board {
 public:
  // Directories GFILES/, AFILES/ and LOGS/ as STATUS.DAT names them, an
  // empty SYSOP.LOG and a LASTON.DAT of Telegard's ten records whose first
  // caller is "Last Caller" #7. Its day is dated 12/23/26, as on a board
  // that has seen a midnight; a `freshly_installed` board's todayzlog.date
  // is empty, as Telegard leaves it until its first new day.
  explicit board(bool freshly_installed = false);

  status_fields status;
  void save_status() const;
  // Telegard started with -Q quits after each call without logging its
  // "Logoff" line; a board that stays up logs it.
  bool quits_after_call = true;

  [[nodiscard]] std::string path(const std::string& relative) const { return dir_ / relative; }
  [[nodiscard]] const std::string& root() const { return dir_.path(); }

  // Where the board's files are on the host, as STATUS.DAT names them.
  [[nodiscard]] std::string status_path() const { return path("STATUS.DAT"); }
  // STATUS.DAT's path in full as the program under test names it in its
  // messages: the board's real directory, under wine on drive Z:.
  [[nodiscard]] std::string status_named() const;
  [[nodiscard]] std::string gfiles() const { return path("GFILES"); }
  [[nodiscard]] std::string afiles() const { return path("AFILES"); }
  [[nodiscard]] std::string logs() const { return path("LOGS"); }
  [[nodiscard]] std::string tally_path() const { return path("GFILES/QUENDRIX.DAT"); }
  [[nodiscard]] std::string laston_path() const { return path("GFILES/LASTON.DAT"); }
  [[nodiscard]] std::string zlog_path() const { return path("GFILES/ZLOG.DAT"); }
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
  [[nodiscard]] std::string sysop_log() const;                                     // of SYSOP.LOG
  void set_tally(const tally_fields& t) const;
  void log(const std::string& bytes) const;  // appended to LOGS/SYSOP.LOG
  void set_laston(const std::string& records) const;

  // A completed logon as Telegard makes it: the logon line, a new user's
  // signup, the call counted (unless local), at a new date the day's start
  // (new_day), the caller line with its "Today" mark, the caller first in
  // LASTON.DAT (unless local) and STATUS.DAT saved; then an activity line.
  // What the call does afterwards goes into `status` and the log, and
  // logoff() ends it.
  void logon(const std::string& name, std::int16_t number, const call_options& how = {});
  // Telegard stopped in the middle of the call right after its logon
  // (killed, a crash, a power cut): the logon as above, STATUS.DAT and
  // LASTON.DAT saved, but none of the call's log lines on disk. Telegard
  // keeps SYSOP.LOG open through the call, and DOS writes an open file's
  // new length to the disk only when it is closed: what reaches the log is
  // what Telegard wrote before it last closed it (at a new day's start, the
  // day's log with its summary, and a new, empty SYSOP.LOG).
  void logon_then_stopped(const std::string& name, std::int16_t number, const call_options& how = {});
  // The call's end: the Hung Up line when the line dropped, the call's last
  // line, STATUS.DAT saved with what the call did, and without -Q the
  // Logoff line.
  void logoff(bool hung_up = false);
  // A caller who gave a wrong password and hung up, and one who gave no
  // name at all: the logon's first lines, no logon, nothing counted.
  void wrong_password(const std::string& name, std::int16_t number);
  void no_name();
  // A new user who hangs up in the questionnaire: the logon's first lines
  // and the signup's, no logon, nothing counted. Telegard counts the new
  // user only in memory, and with -Q quits without saving it.
  void new_user_hung_up();

  // Telegard's day start at the first logon of a new day (as sampleboard
  // newday makes it): the day that ended filed in ZLOG.DAT, the old sysop
  // logs moved up a day (SYSOP.LOG, with the day's summary at its end,
  // becomes SYSOP1.LOG; at most status.backsysoplogs are kept), a new
  // SYSOP.LOG begun with the day's heading, and STATUS.DAT's counters
  // zeroed and its dates set. Telegard begins a day whenever the date of a
  // logon is another than the one it last began a day on, an earlier one
  // too (a clock set back).
  // logon() with a new date does this in its place; on its own it is that
  // moment of the first logon, for runs that come right then.
  void new_day(const std::string& date);

  // What a sysop does to the log between calls: deletes it (Telegard starts
  // a new one at its next logon), or cuts it to its last `lines` lines.
  void delete_log() const;
  void keep_last_log_lines(std::size_t lines) const;

  run_result run(const std::vector<std::string>& args, run_options options = {}) const;
  run_result reset() const { return run({"LOGON1.ANS", "RESET"}); }
  run_result normal() const { return run({"LOGON1.ANS"}); }

 private:
  void call_over() const;
  [[nodiscard]] std::string now() const { return dat(status.lastdate); }
  // Telegard's lines for SYSOP.LOG: on disk at once, or while the call is
  // one that will be stopped, held until the log is closed.
  void to_log(const std::string& bytes);
  void close_log();
  bool holding_log_ = false;
  std::string held_log_;

  temp_dir dir_;
  std::map<int, int> calls_today_;  // each user's calls of the day, for the "Today" mark
};

}  // namespace quendrix::testing
