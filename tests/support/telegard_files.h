// Telegard's files and the tally as the tests write them: the records as
// Quendrix declares them, filled in and turned into their bytes. Those
// declarations are held against Telegard's offsets by their static_asserts
// and by records_test, which lays out its own bytes by hand.
#pragma once

#include <cstdint>
#include <string>

namespace quendrix::testing {

// A Pascal string field of `size` bytes: the length byte, then the text.
std::string pascal(const std::string& text, std::size_t size);

// The fields of STATUS.DAT that Quendrix reads, and how many old sysop logs
// Telegard keeps (board::new_day rotates them). Each path and board text is
// the whole field (length byte included) so that a test can also write
// damaged ones; the date is the text of its field.
struct status_fields {
  std::string gfilepath = pascal("GFILES\\", 80);
  std::string afilepath = pascal("AFILES\\", 80);
  std::string trappath = pascal("LOGS\\", 80);
  std::string bbsname = pascal("The Test Board", 81);
  std::string bbsphone = pascal("555-555-0100", 13);
  std::int16_t calls = 0;
  std::int16_t newusers = 0;
  std::int16_t pubpost = 0;
  std::int16_t uploads = 0;
  std::int16_t downloads = 0;
  std::int32_t uk = 0;
  std::int32_t dk = 0;
  std::string date = "12/23/26";  // todayzlog.date, the day the counters belong to
  std::uint8_t backsysoplogs = 7;
};

// 5666 bytes.
std::string status_dat(const status_fields& f);

// One 74-byte LASTON.DAT record.
std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum = 1);
inline std::string laston_record_named(const std::string& name, std::int16_t number) {
  return laston_record(pascal(name, 37), number);
}

// The 29 bytes of QUENDRIX.DAT. The date is the text of its Pascal string;
// its default is status_fields' so that a tally of the test board's day is
// what a run on it writes.
struct tally_fields {
  std::int16_t downloads = 0, uploads = 0, dlk = 0, ulk = 0, hangups = 0, calls = 0, posts = 0, newusers = 0;
  std::int32_t loc = 0;
  std::string date = "12/23/26";
};
std::string tally_dat(const tally_fields& t);
// From a tally of 29 bytes, or of 20 (from before the date was kept: its
// date is empty).
tally_fields tally_from(const std::string& bytes);

// A completed logon as Telegard logs it, with its "Today" mark.
std::string logon_line(const std::string& name, int today_count);
inline const std::string hung_up_line = std::string("\x03\x07") + ">>*>*>*> Hung Up <*<*<*<<\r\n";
inline const std::string activity_line = "   Read mail, scanned new messages\r\n";

// What Telegard adds to the end of a day's SYSOP.LOG when a new day starts:
// a summary of the day's statistics.
std::string day_summary(const status_fields& day);
// How Telegard begins the SYSOP.LOG of a new day.
std::string day_heading(const std::string& date);

}  // namespace quendrix::testing
