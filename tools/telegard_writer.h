// Telegard's files and its log lines as Telegard writes them, built on the
// record declarations the program reads: one writer for the sample boards,
// the fuzzers' seeds and the tests. Those declarations are held against
// Telegard's offsets by their static_asserts and by records_test, which lays
// out its own bytes by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "telegard/le.h"
#include "telegard/systatrec.h"

namespace quendrix::writer {

// A record's bytes as they lie in its file.
template <typename Record>
std::string file_bytes(const Record& record) {
  const auto b = le::bytes_of(record);
  return std::string(b.begin(), b.end());
}

// A Pascal string field of `size` bytes: the length byte, then the text.
std::string pascal(const std::string& text, std::size_t size);

// The fields of STATUS.DAT that Quendrix reads, and how many old sysop logs
// Telegard keeps. Each path and board text is the whole field (length byte
// included), so that a damaged one can be written too; the date is the
// text of its field.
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
telegard::systatrec status_record(const status_fields& f);
std::string status_dat(const status_fields& f);  // 5666 bytes

// One LASTON.DAT record; the name is the whole field, as for STATUS.DAT.
std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum = 1,
                          const std::string& citystate = "Anytown, ST");

// The 29 bytes of QUENDRIX.DAT; the date is the text of its Pascal string.
struct tally_fields {
  std::int16_t downloads = 0, uploads = 0, dlk = 0, ulk = 0, hangups = 0, calls = 0, posts = 0, newusers = 0;
  std::int32_t loc = 0;
  std::string date = "12/23/26";
};
std::string tally_dat(const tally_fields& t);
// From a tally of 29 bytes, or of 20 (from before the date was kept: its
// date is empty); any other length throws.
tally_fields tally_from(const std::string& bytes);

// SYSOP.LOG's lines, as DOS text. Telegard colours its log with byte 3 and
// a colour number.
std::string colour(int n);
// A completed logon, with the day's "Today" mark.
std::string logon_line(std::int32_t callernum, const std::string& name, long today_count);
// A logon that never completed.
std::string failed_logon_line(std::int32_t callernum, const std::string& name);
// The line dropped: what Telegard logs at a hang-up.
inline const std::string hung_up_line = std::string("\x03\x07") + ">>*>*>*> Hung Up <*<*<*<<\r\n";
inline const std::string activity_line = "   Read mail, scanned new messages\r\n";

// What Telegard adds to the end of a day's SYSOP.LOG when a new day starts
// (a summary of the day's statistics), and how it begins the new day's log.
std::string day_summary(const telegard::zlogrec& day);
std::string day_heading(const std::string& date);

}  // namespace quendrix::writer
