// sampleboard: a small Telegard 2.7 board on disk, for trying Quendrix
// without a real board.
//
//   sampleboard create DIR [--date MM/DD/YY]
//       STATUS.DAT (paths GFILES\, AFILES\ and LOGS\, which lie on disk as
//       gfiles/, afiles/ and logs/, as on a board copied from DOS; today's
//       date 12/22/26 unless given), an empty SYSOP.LOG and a LASTON.DAT
//       whose latest caller is the sysop. As on a board Telegard's own
//       setup has just made, the day's statistics carry no date until the
//       board's first new day.
//   sampleboard call DIR --name NAME --number N [--new] [--hangup]
//                        [--failed] [--no-name] [--local] [--posts N]
//                        [--uploads N] [--ulk N] [--downloads N] [--dlk N]
//                        [--date MM/DD/YY] [--stays-up] [--stopped]
//       One call as Telegard logs it (see telegard_writer.h): the logon
//       line, a new user's signup, the caller line with its "Today" mark,
//       activity lines, the dropped-carrier line for a hang-up and the
//       call's end. A completed logon by modem counts a call, raises the
//       day's counters in STATUS.DAT and makes the caller LASTON.DAT's first
//       record; one at the board's own keyboard (--local) does neither.
//       --failed (a wrong password) and --no-name (no name given) never log
//       on: nothing is counted. --date is the date of the call: when it is
//       not the day Telegard last began, the call is the first logon of a
//       new day and begins it (as newday). Telegard is taken to run with -Q,
//       as a node's batch loop runs it, so no Logoff line follows the call;
//       --stays-up logs one. --stopped: Telegard is stopped in the middle
//       of the call right after its logon (killed, a crash, a power cut):
//       the call is counted, STATUS.DAT saved and LASTON.DAT written as at
//       the logon, but none of the call's lines reach SYSOP.LOG (DOS writes
//       an open file's new length to disk only when it is closed; at a new
//       day's start the day's log is closed with its summary, and the new
//       SYSOP.LOG stays empty).
//   sampleboard newday DIR --date MM/DD/YY
//       Telegard's day start alone, as the first logon of a new day makes
//       it before that caller's line (see new_day below): a date other than
//       the one Telegard last began a day on, earlier or later.
//   sampleboard biglog DIR --bytes N [--seed S]
//       Appends calls until SYSOP.LOG has grown by N bytes: logon and activity
//       lines, about one hang-up in five calls (for benchmarks).
//
// Telegard writes these files itself on a real board; this writes them with
// the record declarations Quendrix reads them with.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "telegard/lcallers.h"
#include "telegard/le.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"
#include "telegard_writer.h"

namespace {

using namespace quendrix;
using telegard::lcallers;
using telegard::systatrec;

constexpr std::size_t laston_records = 10;
constexpr const char* first_date = "12/22/26";

[[noreturn]] void die(const std::string& why) {
  std::cerr << "sampleboard: " << why << "\n";
  std::exit(2);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) die("cannot write " + path);
}

void append_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << text;
  if (!out) die("cannot write " + path);
}

// Telegard's counters wrap at their width.
template <typename Int>
void add(le::integer<Int>& field, long n) {
  using U = typename le::integer<Int>::unsigned_type;
  field = static_cast<Int>(static_cast<U>(static_cast<U>(field.value()) + static_cast<U>(n)));
}

// Telegard's colour code: byte 3 and the colour's number as a byte.

struct board {
  std::string dir;
  std::string status() const { return dir + "/STATUS.DAT"; }
  std::string laston() const { return dir + "/gfiles/LASTON.DAT"; }
  std::string zlog() const { return dir + "/gfiles/ZLOG.DAT"; }
  std::string logs() const { return dir + "/logs/"; }
  std::string log() const { return logs() + "SYSOP.LOG"; }
  std::string old_log(int days_ago) const { return logs() + "SYSOP" + std::to_string(days_ago) + ".LOG"; }

  systatrec read_status() const { return le::record_from<systatrec>(read_file(status())); }
  void write_status(const systatrec& s) const { write_file(status(), writer::file_bytes(s)); }
};

std::string checked_date(const std::string& date) {
  if (date.size() > 8) die("a date is MM/DD/YY, not " + date);
  return date;
}

void create(const board& b, const std::string& date) {
  for (const char* sub : {"", "/gfiles", "/afiles", "/logs"}) {
    const std::string path = b.dir + sub;
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) die("cannot create " + path);
  }
  systatrec s{};
  s.gfilepath = "GFILES\\";
  s.afilepath = "AFILES\\";
  s.trappath = "LOGS\\";
  s.bbsname = "The Quendrix Sample Board";
  s.bbsphone = "555-555-0123";
  s.sysopname = "The SysOp";
  s.backsysoplogs = 7;  // a week of old logs
  s.callernum = 1000;
  s.numusers = 41;
  s.lastdate = date;
  b.write_status(s);
  write_file(b.laston(), writer::laston_record(writer::pascal("The SysOp", 37), 1, 1000));
  write_file(b.log(), {});
}

struct call {
  std::string name = "A Caller";
  std::int16_t number = 2;
  bool new_user = false;
  bool hangup = false;
  bool failed = false;
  bool no_name = false;
  bool local = false;
  bool stays_up = false;
  bool stopped = false;
  std::string date;  // empty: the day Telegard last began
  long posts = 0, uploads = 0, ulk = 0, downloads = 0, dlk = 0;
};

// What the call did once logged on, and its end.
std::string after_logon(const call& c) {
  std::string log = writer::activity_line;
  const auto line = [&log](const std::string& text) { log += text + "\r\n"; };
  if (c.new_user) line("   New user application completed");
  for (long i = 0; i < c.posts; ++i) line("   Posted \"Re: the weekend\" on General Discussion");
  if (c.uploads > 0) line("   Uploaded " + std::to_string(c.uploads) + " files, " + std::to_string(c.ulk) + "k");
  if (c.downloads > 0) line("   Downloaded " + std::to_string(c.downloads) + " files, " + std::to_string(c.dlk) + "k");
  return log + writer::call_ended(c.hangup, static_cast<int>(c.posts), 5);
}

// The lines Telegard logs for a whole call by modem on a day already begun
// (for biglog).
std::string log_lines(const call& c, std::int32_t callernum, long today_count) {
  std::string log = writer::logon_started(writer::dat(first_date), "2400");
  if (c.failed) return log + writer::illegal_logon_line(c.name, c.number, "secret");
  return log + writer::caller_line(callernum, c.name, c.number, today_count) + after_logon(c);
}

void new_day(const board& b, const std::string& date, bool log_closed_again = true);  // below

// Telegard keeps names of at most 36 characters.
std::string shown_name(const std::string& name) { return name.substr(0, 36); }

void play(const board& b, const call& c) {
  systatrec s = b.read_status();
  const std::string date = c.date.empty() ? telegard::strtp2c(s.lastdate) : c.date;
  const std::string when = writer::dat(date);
  // A call that is stopped leaves in the log only what Telegard wrote
  // before it last closed it.
  std::string held;
  const auto to_log = [&](const std::string& text) {
    if (c.stopped) {
      held += text;
    } else {
      append_file(b.log(), text);
    }
  };
  to_log(writer::logon_started(when, c.local ? writer::keyboard : "2400"));
  const auto ended = [&](const std::string& lines) {
    to_log(lines + (c.stays_up ? writer::logoff_line(when) : std::string()));
  };
  if (c.no_name) return ended("");
  if (c.failed) return ended(writer::illegal_logon_line(shown_name(c.name), c.number, "secret"));

  telegard::zlogrec* z = &s.todayzlog;
  if (c.new_user) {
    to_log(writer::new_user_line);
    add(z->newusers, 1);
    add(s.numusers, 1);
  }
  // Telegard counts the call in the day it came in on, and only then sees
  // that the date moved on.
  if (!c.local) {
    add(s.callernum, 1);
    add(z->calls, 1);
  }
  if (date != telegard::strtp2c(s.lastdate)) {
    b.write_status(s);
    append_file(b.log(), held);
    held.clear();
    new_day(b, date, !c.stopped);
    s = b.read_status();
    z = &s.todayzlog;
  }
  // "Today 1": the user's first call of the day, as every call here is.
  to_log(writer::caller_line(s.callernum, shown_name(c.name), c.number, 1));
  if (!c.local) {
    // The newest caller first; Telegard keeps the last ten.
    const std::string laston = read_file(b.laston());
    const std::string kept = laston.substr(0, std::min(laston.size(), sizeof(lcallers) * (laston_records - 1)));
    write_file(b.laston(), writer::laston_record(writer::pascal(shown_name(c.name), 37), c.number, s.callernum) + kept);
  }
  if (c.stopped) {
    // STATUS.DAT as the logon saved it; nothing the call did after.
    b.write_status(s);
    return;
  }
  add(z->pubpost, c.posts);
  add(z->uploads, c.uploads);
  add(z->uk, c.ulk);
  add(z->downloads, c.downloads);
  add(z->dk, c.dlk);
  ended(after_logon(c));
  b.write_status(s);
}

// What Telegard does at the first logon of a day whose date differs from
// the one it last started a day on (STATUS.DAT's lastdate), before that
// caller's line is logged:
//
// - It has already counted the call in the old day (the caller number and
//   the day's calls went up by one, and a new user's signup before that),
//   so the first caller's call is counted in the day that ended.
// - It files the old day's statistics in its history, ZLOG.DAT, in front
//   of the days there, under the old date (lastdate): see
//   writer::zlog_after_day. It refreshes every user's time for the day
//   too, which Quendrix does not read and this tool leaves out.
// - It moves the old sysop logs up a day: the one as old as the number of
//   days STATUS.DAT says to keep (backsysoplogs) is deleted, each younger
//   SYSOPn.LOG becomes SYSOPn+1.LOG, from the oldest down.
// - It ends the day's log with a summary of the day's statistics, renames
//   SYSOP.LOG to SYSOP1.LOG and begins a new SYSOP.LOG with a boxed heading
//   that names the new date, between blank lines. The logon line of the
//   call that began the day stays in the old log.
// - It starts a new caller log (USER.LOG, left out here as well), sets
//   lastdate and todayzlog's date to the new date and zeroes every counter
//   of todayzlog: the baud-rate counts, minutes active, calls, new users,
//   posts, mail, errors, uploads, downloads and their kilobytes.
// - Only then does it run DAYSTART.BAT, log the caller line in the new log,
//   and later save STATUS.DAT.
void new_day(const board& b, const std::string& date, bool log_closed_again) {
  systatrec s = b.read_status();
  struct stat zlog_there {};
  const std::string zlog = ::stat(b.zlog().c_str(), &zlog_there) == 0 ? read_file(b.zlog()) : std::string();
  write_file(b.zlog(), writer::zlog_after_day(zlog, s.todayzlog, telegard::strtp2c(s.lastdate)));
  const int keep = s.backsysoplogs;
  std::remove(b.old_log(keep).c_str());
  for (int n = keep - 1; n >= 1; --n) {
    struct stat st {};
    if (::stat(b.old_log(n).c_str(), &st) == 0 && std::rename(b.old_log(n).c_str(), b.old_log(n + 1).c_str()) != 0)
      die("cannot rename " + b.old_log(n));
  }
  append_file(b.log(), writer::day_summary(s.todayzlog));
  if (std::rename(b.log().c_str(), b.old_log(1).c_str()) != 0) die("cannot rename " + b.log());
  // The new log is made empty, then its heading written, which reaches the
  // disk when the log is next closed.
  write_file(b.log(), log_closed_again ? writer::day_heading(date) : std::string());

  s.lastdate = date;
  s.todayzlog = telegard::zlogrec{};
  s.todayzlog.date = date;
  b.write_status(s);
}

void biglog(const board& b, long long wanted, unsigned seed) {
  std::mt19937 random(seed);
  std::ofstream out(b.log(), std::ios::binary | std::ios::app);
  const char* names[] = {"Dark Rider", "Amiga Annie", "Modem Mike", "Zero Cool", "Night Owl", "Data Dave"};
  long long written = 0;
  std::int32_t callernum = 5000;
  long count = 0;
  std::string chunk;
  while (written < wanted) {
    call c;
    c.name = names[random() % 6];
    c.hangup = random() % 5 == 0;
    c.posts = static_cast<long>(random() % 3);
    c.downloads = static_cast<long>(random() % 2);
    c.dlk = c.downloads * 120;
    chunk = log_lines(c, ++callernum, ++count);
    out << chunk;
    written += static_cast<long long>(chunk.size());
  }
  if (!out) die("cannot write " + b.log());
}

long number_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) die(std::string("missing value after ") + argv[i]);
  return std::strtol(argv[++i], nullptr, 10);
}

std::string text_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) die(std::string("missing value after ") + argv[i]);
  return argv[++i];
}

int usage() {
  std::cerr << "usage: sampleboard create DIR [--date MM/DD/YY]\n"
               "       sampleboard call DIR --name NAME --number N [--new] [--hangup] [--failed] [--no-name]\n"
               "                            [--local] [--posts N] [--uploads N] [--ulk N] [--downloads N]\n"
               "                            [--dlk N] [--date MM/DD/YY] [--stays-up] [--stopped]\n"
               "       sampleboard newday DIR --date MM/DD/YY\n"
               "       sampleboard biglog DIR --bytes N [--seed S]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const board b{argv[2]};
  if (command == "create" || command == "newday") {
    std::string date = command == "create" ? first_date : "";
    for (int i = 3; i < argc; ++i) {
      if (std::string(argv[i]) == "--date")
        date = checked_date(text_after(i, argc, argv));
      else
        return usage();
    }
    if (date.empty()) return usage();
    if (command == "create")
      create(b, date);
    else
      new_day(b, date);
    return 0;
  }
  if (command == "call") {
    call c;
    for (int i = 3; i < argc; ++i) {
      const std::string opt = argv[i];
      if (opt == "--name" && i + 1 < argc)
        c.name = argv[++i];
      else if (opt == "--number")
        c.number = static_cast<std::int16_t>(number_after(i, argc, argv));
      else if (opt == "--new")
        c.new_user = true;
      else if (opt == "--hangup")
        c.hangup = true;
      else if (opt == "--failed")
        c.failed = true;
      else if (opt == "--no-name")
        c.no_name = true;
      else if (opt == "--local")
        c.local = true;
      else if (opt == "--stays-up")
        c.stays_up = true;
      else if (opt == "--stopped")
        c.stopped = true;
      else if (opt == "--date")
        c.date = checked_date(text_after(i, argc, argv));
      else if (opt == "--posts")
        c.posts = number_after(i, argc, argv);
      else if (opt == "--uploads")
        c.uploads = number_after(i, argc, argv);
      else if (opt == "--ulk")
        c.ulk = number_after(i, argc, argv);
      else if (opt == "--downloads")
        c.downloads = number_after(i, argc, argv);
      else if (opt == "--dlk")
        c.dlk = number_after(i, argc, argv);
      else
        return usage();
    }
    play(b, c);
    return 0;
  }
  if (command == "biglog") {
    long long wanted = 0;
    unsigned seed = 1;
    for (int i = 3; i < argc; ++i) {
      const std::string opt = argv[i];
      if (opt == "--bytes")
        wanted = number_after(i, argc, argv);
      else if (opt == "--seed")
        seed = static_cast<unsigned>(number_after(i, argc, argv));
      else
        return usage();
    }
    biglog(b, wanted, seed);
    return 0;
  }
  return usage();
}
