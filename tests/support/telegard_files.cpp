#include "support/telegard_files.h"

#include <algorithm>
#include <stdexcept>

#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/systatrec.h"

namespace quendrix::testing {

namespace {

// A whole field as the test gives it, damaged or not: its bytes as they
// come, cut to the field, the rest 0.
template <std::size_t N>
void put(le::pstring<N>& field, const std::string& bytes) {
  field.raw = {};
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.raw.begin());
}

template <typename Record>
std::string file_bytes(const Record& record) {
  const auto b = le::bytes_of(record);
  return std::string(b.begin(), b.end());
}

}  // namespace

std::string pascal(const std::string& text, std::size_t size) {
  if (text.size() > size - 1) throw std::logic_error("text longer than its field");
  std::string field(size, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

std::string status_dat(const status_fields& f) {
  telegard::systatrec s{};
  put(s.gfilepath, f.gfilepath);
  put(s.afilepath, f.afilepath);
  put(s.trappath, f.trappath);
  put(s.bbsname, f.bbsname);
  put(s.bbsphone, f.bbsphone);
  s.backsysoplogs = f.backsysoplogs;
  telegard::zlogrec& z = s.todayzlog;
  put(z.date, pascal(f.date, 9));
  z.calls = f.calls;
  z.newusers = f.newusers;
  z.pubpost = f.pubpost;
  z.uploads = f.uploads;
  z.downloads = f.downloads;
  z.uk = f.uk;
  z.dk = f.dk;
  return file_bytes(s);
}

std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum) {
  telegard::lcallers l{};
  l.callernum = callernum;
  put(l.name, name_field);
  l.number = number;
  l.citystate = "Anytown, ST";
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
  return file_bytes(q);
}

tally_fields tally_from(const std::string& bytes) {
  if (bytes.size() != sizeof(tally::quendrixdat) && bytes.size() != 20)
    throw std::runtime_error("tally file is " + std::to_string(bytes.size()) + " bytes");
  const auto q = le::record_from<tally::quendrixdat>(bytes);
  return tally_fields{q.downloads, q.uploads, q.dlk,      q.ulk, q.hangups,
                      q.calls,     q.posts,   q.newusers, q.loc, telegard::date_text(q.date)};
}

std::string logon_line(const std::string& name, int today_count) {
  return std::string("\x03\x03") + "1042" + "\x03\x04" + " -- " + std::string("\x03\x00", 2) + name + "\x03\x04" +
         " -- " + "\x03\x03" + "Today " + std::to_string(today_count) + "\r\n";
}

std::string day_summary(const status_fields& day) {
  const auto line = [](const std::string& label, const std::string& value) { return label + value + "\r\n"; };
  const auto n = [](long v) { return std::to_string(v); };
  // Minutes active, private mail, feedback and errors are not kept by the
  // test board: 0.
  return "\r\n" + line("Total time on........: ", "0") +
         line("Percent of activity..: ", "0.0% (" + n(day.calls) + " calls)") +
         line("New users............: ", n(day.newusers)) + line("Public posts.........: ", n(day.pubpost)) +
         line("Private mail sent....: ", "0") + line("Feedback sent........: ", "0") +
         line("Critical Errors......: ", "0") +
         line("Downloads today......: ", n(day.downloads) + "-" + n(day.dk) + "k") +
         line("Uploads today........: ", n(day.uploads) + "-" + n(day.uk) + "k");
}

std::string day_heading(const std::string& date) {
  return "\r\n"
         " ____________________________________\r\n"
         "/                                    \\\r\n"
         "\\  Coyote BBS log For     " + date + ":  /\r\n"
         " \\__________________________________/\r\n"
         "\r\n"
         "\r\n";
}

}  // namespace quendrix::testing
