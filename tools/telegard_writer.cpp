/*
 * Builds, in memory, the bytes of Telegard's binary records and the text of its sysop log, and
 * converts Quendrix's tally record both ways. Nothing here opens a file: callers get strings back
 * and write or append them themselves. Records start value-initialized, take their fields and
 * become bytes through file_bytes, while log text goes through the line helper, which ends each
 * entry with CR LF. No state is kept between calls, so order matters only to the caller: a day's
 * statistics must be summarized and filed before its counters are zeroed.
 */
#include "telegard_writer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>
#include <stdexcept>

#include "tally/crc32.h"
#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"

namespace quendrix::writer {

namespace {

// A whole field as given, damaged or not: its bytes as they come, cut to
// the field, the rest 0.
template <std::size_t N>
void put(le::pstring<N>& field, const std::string& bytes) {
  field.raw = {};
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.raw.begin());
}

// Telegard writes its logs as DOS text.
std::string lines(std::initializer_list<std::string> texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\r\n";
  return out;
}

// Telegard's percentage of a part in a whole: whole percent, a point and the
// rounded tenth ("6.3%").
std::string percent(long part, long whole) {
  // Works in half tenths so that integer division rounds: for 90 of 1440, 90 * 2000 / 1440 is 125,
  // and (125 + 1) / 2 gives 63, whose last digit is the 3 of "6.3%". The whole percent is computed
  // apart, by truncation. The whole must not be 0.
  const long tenths = (part * 2000 / whole + 1) / 2;
  return std::to_string(part * 100 / whole) + "." + std::to_string(tenths % 10) + "%";
}

}  // namespace

// The size counts the length byte, so 9 holds a date of 8 characters. "AB" in size 5 becomes the
// bytes 2, A, B, 0, 0. Text that does not fit throws instead of being cut.
std::string pascal(const std::string& text, std::size_t size) {
  if (text.size() > size - 1) throw std::logic_error("text longer than its field");
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

// The paths, board name and phone are copied raw, so their strings must already begin with a
// length byte, and can hold a wrong one on purpose. The statistics' date is plain text and throws
// if longer than 8 characters.
telegard::systatrec status_record(const status_fields& f) {
  telegard::systatrec s{};
  put(s.gfilepath, f.gfilepath);
  put(s.afilepath, f.afilepath);
  put(s.trappath, f.trappath);
  put(s.bbsname, f.bbsname);
  put(s.bbsphone, f.bbsphone);
  s.backsysoplogs = f.backsysoplogs;
  s.lastdate = f.lastdate;
  s.callernum = f.callernum;
  telegard::zlogrec& z = s.todayzlog;
  put(z.date, pascal(f.date, 9));
  z.calls = f.calls;
  z.newusers = f.newusers;
  z.pubpost = f.pubpost;
  z.uploads = f.uploads;
  z.downloads = f.downloads;
  z.uk = f.uk;
  z.dk = f.dk;
  return s;
}

std::string status_dat(const status_fields& f) { return file_bytes(status_record(f)); }

// The name is a raw field, length byte included, as pascal(name, 37) makes it; the city is plain
// text.
std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum,
                          const std::string& citystate) {
  telegard::lcallers l{};
  l.callernum = callernum;
  put(l.name, name_field);
  l.number = number;
  l.citystate = citystate;
  return file_bytes(l);
}

std::string tally_dat(const tally_fields& t) {
  tally::quendrixdat q{.downloads = t.downloads,
                       .uploads = t.uploads,
                       .dlk = t.dlk,
                       .ulk = t.ulk,
                       .hangups = t.hangups,
                       .calls = t.calls,
                       .posts = t.posts,
                       .newusers = t.newusers,
                       .loc = t.loc};
  put(q.date, pascal(t.date, 9));
  // Without a place the record ends after its dated part; the length alone tells tally_from which
  // form it has.
  if (!t.place) return file_bytes(q).substr(0, tally::dated_tally_size);
  const tally_place& p = *t.place;
  // Taken after the date and counters are set, since the checksum covers them. A head_crc given by
  // the caller is stored unchanged, even if it does not match.
  q.head_crc = p.head_crc.value_or(tally::crc32_of(file_bytes(q).substr(0, tally::dated_tally_size)));
  q.place_size = p.size;
  q.place_crc = p.crc;
  q.anchor_at = p.anchor_at;
  std::copy_n(p.anchor_start.begin(), std::min<std::size_t>(p.anchor_start.size(), 4), q.anchor_start.begin());
  q.anchor_crc = p.anchor_crc;
  q.shown_callernum = p.shown_callernum;
  for (std::size_t i = 0; i < std::min(p.lines.size(), q.lines.size()); ++i) {
    q.lines[i].size = p.lines[i].size;
    q.lines[i].crc = p.lines[i].crc;
  }
  return file_bytes(q);
}

// Checks only the length, not the checksums. The head_crc read is kept in the place, so passing
// the result to tally_dat writes that value back instead of a new one.
tally_fields tally_from(const std::string& bytes) {
  if (bytes.size() != sizeof(tally::quendrixdat) && bytes.size() != tally::dated_tally_size && bytes.size() != 20)
    throw std::runtime_error("tally file is " + std::to_string(bytes.size()) + " bytes");
  const auto q = le::record_from<tally::quendrixdat>(bytes);
  tally_fields t{q.downloads, q.uploads, q.dlk,      q.ulk, q.hangups,
                 q.calls,     q.posts,   q.newusers, q.loc, telegard::date_text(q.date)};
  if (bytes.size() == sizeof(tally::quendrixdat))
    t.place = tally_place{q.head_crc,
                          q.place_size,
                          q.place_crc,
                          q.anchor_at,
                          std::string(q.anchor_start.begin(), q.anchor_start.end()),
                          q.anchor_crc,
                          q.shown_callernum};
  if (t.place) {
    for (const tally::place_line& l : q.lines)
      if (l.size != 0) t.place->lines.push_back({l.size, l.crc});
  }
  return t;
}

// The braces make a string of exactly two characters. For colour 0 the second is a NUL byte, which
// std::string keeps but a C string would end at.
std::string colour(int n) { return std::string{'\x03', static_cast<char>(n)}; }

// Turns "12/22/26" into the time, two spaces and "Tue Dec 22, 2026". A date that cannot be read,
// or does not exist, such as 02/30/26, is shown as it came.
std::string dat(const std::string& date, const std::string& time) {
  const auto digits = [&date](std::size_t at) {
    return std::isdigit(static_cast<unsigned char>(date[at])) != 0 &&
           std::isdigit(static_cast<unsigned char>(date[at + 1])) != 0;
  };
  // The length is tested first because digits reads two characters without a bounds check. The
  // separators may be any character.
  if (date.size() != 8 || !digits(0) || !digits(3) || !digits(6)) return time + "  " + date;
  // Two-digit years from 80 up fall in the 1900s, the others in the 2000s: 80 is 1980, 79 is 2079.
  const int two = std::stoi(date.substr(6, 2));
  const std::chrono::year_month_day day{std::chrono::year{two >= 80 ? 1900 + two : 2000 + two},
                                        std::chrono::month{static_cast<unsigned>(std::stoi(date.substr(0, 2)))},
                                        std::chrono::day{static_cast<unsigned>(std::stoi(date.substr(3, 2)))}};
  if (!day.ok()) return time + "  " + date;
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::chrono::weekday weekday{std::chrono::sys_days{day}};
  return time + "  " + days[weekday.c_encoding()] + " " + months[static_cast<unsigned>(day.month()) - 1] + " " +
         std::to_string(static_cast<unsigned>(day.day())) + ", " + std::to_string(static_cast<int>(day.year()));
}

std::string logon_started(const std::string& when, const std::string& speed) {
  const std::string how = speed == keyboard ? "Keyboard)" : speed + " baud)";
  return lines({"", colour(3) + "Logon " + colour(5) + "[" + when + "]" + colour(4) + " (" + how});
}

std::string illegal_logon_line(const std::string& name, std::int16_t number, const std::string& password) {
  return lines({colour(8) + ">>" + colour(1) + " Illegal logon attempt! Tried: " + name + " #" +
                std::to_string(number) + " PW=\"" + password + "\""});
}

std::string caller_line(std::int32_t callernum, const std::string& name, std::int16_t number, long today_count) {
  return lines({colour(3) + std::to_string(callernum) + colour(4) + " -- " + colour(0) + name + " #" +
                std::to_string(number) + colour(4) + " -- " + colour(3) + "Today " + std::to_string(today_count)});
}

std::string call_ended(bool hung_up, int read, int minutes) {
  // The dropped-carrier text goes in front as it is, without passing through lines, so it must
  // bring its own line end.
  return (hung_up ? hung_up_line : std::string()) +
         lines({colour(4) + "Read: " + colour(3) + std::to_string(read) + colour(4) + " / Time on: " + colour(3) +
                std::to_string(minutes)});
}

std::string logoff_line(const std::string& when) {
  return lines({colour(3) + "Logoff " + colour(5) + "[" + when + "]"});
}

std::string day_summary(const telegard::zlogrec& z) {
  const auto n = [](long v) { return std::to_string(v); };
  return lines({"", "Total time on........: " + n(z.active),
                "Percent of activity..: " + percent(z.active, 1440) + " (" + n(z.calls) + " calls)",
                "New users............: " + n(z.newusers), "Public posts.........: " + n(z.pubpost),
                "Private mail sent....: " + n(z.privpost), "Feedback sent........: " + n(z.netpost),
                "Critical Errors......: " + n(z.criterr),
                "Downloads today......: " + n(z.downloads) + "-" + n(z.dk) + "k",
                "Uploads today........: " + n(z.uploads) + "-" + n(z.uk) + "k"});
}

// Puts the ended day in front of the history, whose bytes stay unchanged. The date passed in
// replaces the one in the statistics, which may be blank on a new board. An empty history first
// gets two blank records, so the first day filed yields three.
std::string zlog_after_day(const std::string& zlog, const telegard::zlogrec& day, const std::string& date) {
  telegard::zlogrec filed = day;
  filed.date = date;
  const std::string before = zlog.empty() ? file_bytes(telegard::zlogrec{}) + file_bytes(telegard::zlogrec{}) : zlog;
  return file_bytes(filed) + before;
}

std::string day_heading(const std::string& date) {
  return lines({"", "---------------- SysOp log for " + date + " ----------------", "", ""});
}

}  // namespace quendrix::writer
