/*
 * Plays a board's side of its calls on real files in a temporary directory, so that the program
 * under test can be run on what a call leaves behind. The constructor lays out the folders and
 * files; the call methods then change `status` in memory and add lines to the log, and `status`
 * reaches the disk only through save_status(). A logon writes its lines through to_log(), which
 * can hold them back, and passes through new_day() when its date differs from status.lastdate. The
 * other call methods write to the log directly.
 */
#include "support/board.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "support/files.h"
#include "telegard/lcallers.h"

namespace quendrix::testing {

namespace {

constexpr std::size_t laston_records = 10;

}  // namespace

board::board(bool freshly_installed) {
  // Must come before save_status(), or the file would keep the default date.
  if (freshly_installed) status.date = "";
  for (const std::string& dir : {gfiles(), afiles(), logs()}) ::mkdir(dir.c_str(), 0777);
  save_status();
  write_bytes(log_path(), "");
  // Telegard makes LASTON.DAT of ten records, those not yet used with
  // caller number -1.
  std::string records = laston_record_named("Last Caller", 7);
  // Starts at 1 because the named record above is the first of the ten.
  for (std::size_t i = 1; i < laston_records; ++i) records += laston_record(pascal("", 37), 0, -1, "");
  set_laston(records);
}

void board::save_status() const { write_bytes(status_path(), status_dat(status)); }

std::string board::log_path(int days_ago) const {
  return path(days_ago == 0 ? "LOGS/SYSOP.LOG" : "LOGS/SYSOP" + std::to_string(days_ago) + ".LOG");
}

// file_size throws when SYSOP.LOG is missing, as after delete_log().
std::int32_t board::log_end() const { return static_cast<std::int32_t>(std::filesystem::file_size(log_path())); }

std::string board::journal_path(const std::string& name) const {
  return path("AFILES/" + name.substr(0, name.rfind('.')) + ".QJN");
}

std::string board::screen(const std::string& name) const { return read_bytes(screen_path(name)); }
std::string board::tally() const { return read_bytes(tally_path()); }
std::string board::sysop_log() const { return read_bytes(log_path()); }
void board::set_tally(const tally_fields& t) const { write_bytes(tally_path(), tally_dat(t)); }
void board::log(const std::string& bytes) const { append_bytes(log_path(), bytes); }
void board::set_laston(const std::string& records) const { write_bytes(laston_path(), records); }

void board::to_log(const std::string& bytes) {
  if (holding_log_) {
    held_log_ += bytes;
  } else {
    log(bytes);
  }
}

void board::close_log() {
  log(held_log_);
  held_log_.clear();
}

void board::logon(const std::string& name, std::int16_t number, const call_options& how) {
  const std::string date = how.date.empty() ? status.lastdate : how.date;
  to_log(logon_started(dat(date), how.local ? writer::keyboard : "2400"));
  if (how.new_user) {
    to_log(writer::new_user_line);
    status.newusers = static_cast<std::int16_t>(status.newusers + 1);
  }
  // The call is counted in the day it came in on; only then does Telegard
  // see that the date moved on.
  if (!how.local) {
    ++status.callernum;
    status.calls = static_cast<std::int16_t>(status.calls + 1);
  }
  // new_day() zeroes calls and newusers but not callernum. With calls at 4, a modem call at a new
  // date makes it 5, day_summary() is given 5, and the new day starts at 0.
  if (date != status.lastdate) new_day(date);
  // Follows new_day(), which clears calls_today_: a user's first call of the day finds no entry,
  // starts from 0 and is marked 1.
  to_log(caller_line(status.callernum, name, number, ++calls_today_[number]));
  if (!how.local) {
    const std::string laston = read_bytes(laston_path());
    // Keeps at most nine old records, so that with the new one in front the file stays at ten and
    // the oldest drops off; a shorter file is kept whole.
    const std::size_t kept = std::min(laston.size(), sizeof(telegard::lcallers) * (laston_records - 1));
    set_laston(laston_record(pascal(name, 37), number, status.callernum) + laston.substr(0, kept));
  }
  save_status();
  to_log(activity_line);
}

// Runs a whole logon with its log lines held, then discards them. If the logon starts a new day,
// close_log() has by then written the lines up to the summary, so only the heading and what
// follows are lost.
void board::logon_then_stopped(const std::string& name, std::int16_t number, const call_options& how) {
  holding_log_ = true;
  logon(name, number, how);
  holding_log_ = false;
  held_log_.clear();
}

void board::logoff(bool hung_up) {
  log(writer::call_ended(hung_up));
  save_status();
  call_over();
}

void board::wrong_password(const std::string& name, std::int16_t number) {
  log(logon_started(now(), "2400"));
  log(writer::illegal_logon_line(name, number, "guess"));
  call_over();
}

void board::new_user_hung_up() {
  log(logon_started(now(), "2400"));
  log(writer::new_user_line);
  call_over();
}

void board::no_name() {
  log(logon_started(now(), "2400"));
  call_over();
}

void board::call_over() const {
  if (!quits_after_call) log(writer::logoff_line(now()));
}

void board::new_day(const std::string& date) {
  const std::string zlog = file_exists(zlog_path()) ? read_bytes(zlog_path()) : std::string();
  // Needs the ended day's counters and lastdate, so it precedes their reset below.
  write_bytes(zlog_path(), writer::zlog_after_day(zlog, status_record(status).todayzlog, status.lastdate));
  const int keep = status.backsysoplogs;
  if (keep >= 1) std::remove(log_path(keep).c_str());  // the oldest kept goes
  // Goes from the oldest down so that no log overwrites one still to be moved: with keep 3, SYSOP3
  // is removed, 2 becomes 3, then 1 becomes 2, which frees SYSOP1 for today's log.
  for (int n = keep - 1; n >= 1; --n)
    if (file_exists(log_path(n))) std::rename(log_path(n).c_str(), log_path(n + 1).c_str());
  // The day's log is closed with its summary, and a new one made empty
  // before its heading goes in.
  to_log(day_summary(status));
  // Held lines must be written before the rename, or they would land in the new day's log.
  close_log();
  std::rename(log_path().c_str(), log_path(1).c_str());
  write_bytes(log_path(), "");
  to_log(day_heading(date));

  status.calls = status.newusers = status.pubpost = status.uploads = status.downloads = 0;
  status.uk = status.dk = 0;
  status.date = status.lastdate = date;
  calls_today_.clear();
  save_status();
}

void board::delete_log() const { std::remove(log_path().c_str()); }

void board::keep_last_log_lines(std::size_t lines) const {
  const std::string text = sysop_log();
  // Each line ends with its line feed: the kept ones start after the one
  // `lines` line feeds before the last.
  std::size_t from = 0;
  std::size_t line_feeds = 0;
  // For "a\nb\n" and one line, the line feed at i = 4 is only counted and the one at i = 2
  // matches, so "b\n" stays. With too few line feeds `from` stays 0 and the whole log is kept.
  for (std::size_t i = text.size(); i > 0; --i) {
    if (text[i - 1] == '\n' && line_feeds++ == lines) {
      from = i;
      break;
    }
  }
  write_bytes(log_path(), text.substr(from));
}

run_result board::run(const std::vector<std::string>& args, run_options options) const {
  // Replaces whatever directory the caller set in `options`.
  options.directory = dir_.path();
  return run_program(quendrix_binary(), args, options);
}

std::string board::status_named() const {
  const std::string real = std::filesystem::canonical(root()).string() + "/STATUS.DAT";
  if (!testing_windows_program()) return real;
  std::string path = "Z:" + real;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace quendrix::testing
