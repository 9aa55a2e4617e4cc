// Telegard's files and its log lines as Telegard writes them, built on the
// record declarations the program reads: one writer for the sample boards,
// the fuzzers' seeds and the tests. Those declarations are held against
// Telegard's offsets by their static_asserts and by records_test, which lays
// out its own bytes by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
  std::string date = "12/23/26";      // todayzlog.date, the day the counters belong to; empty until
                                      // the board's first new day
  std::string lastdate = "12/23/26";  // the day Telegard last began (a new day starts when the date
                                      // of a logon is another)
  std::int32_t callernum = 1041;      // the board's callers so far
  std::uint8_t backsysoplogs = 7;
};
telegard::systatrec status_record(const status_fields& f);
std::string status_dat(const status_fields& f);  // 5666 bytes

// One LASTON.DAT record; the name is the whole field, as for STATUS.DAT.
std::string laston_record(const std::string& name_field, std::int16_t number, std::int32_t callernum = 1,
                          const std::string& citystate = "Anytown, ST");

// What QUENDRIX.DAT keeps from byte 29 on: the log's last bytes before the
// position (at most 256, told by their CRC-32 and an anchor of 8 of them),
// tied to the first 29 bytes by their CRC-32, the last call the screen
// accounts for, and the sizes and CRC-32s of the bytes from the place's last 8 line
// starts to the position, the nearest first.
struct tally_line {
  std::uint16_t size = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const tally_line&, const tally_line&) = default;
};
struct tally_place {
  // The CRC-32 of the first 29 bytes; nothing: theirs as the record is
  // written, as this version writes it.
  std::optional<std::uint32_t> head_crc = std::nullopt;
  std::uint16_t size = 0;
  std::uint32_t crc = 0;
  std::uint8_t anchor_at = 0;
  std::string anchor_start = std::string(4, '\0');  // the anchor's first four bytes
  std::uint32_t anchor_crc = 0;
  std::int32_t shown_callernum = 0;
  std::vector<tally_line> lines = {};  // at most 8
  friend bool operator==(const tally_place&, const tally_place&) = default;
};

// QUENDRIX.DAT's fields; the date is the text of its Pascal string.
struct tally_fields {
  std::int16_t downloads = 0, uploads = 0, dlk = 0, ulk = 0, hangups = 0, calls = 0, posts = 0, newusers = 0;
  std::int32_t loc = 0;
  std::string date = "12/23/26";
  // None: the 29 bytes without a place, as an older version writes them.
  std::optional<tally_place> place = std::nullopt;
  friend bool operator==(const tally_fields&, const tally_fields&) = default;
};
// The whole record with a place, or without one its first 29 bytes.
std::string tally_dat(const tally_fields& t);
// From a tally of 100 bytes, of 29 (no place) or of 20 (a whole tally
// without its date, as a program that keeps only those bytes writes it: its
// date is empty); any other length throws.
tally_fields tally_from(const std::string& bytes);

// SYSOP.LOG's lines, as DOS text, in the order Telegard logs a call:
//
//   (blank)                                           every call, as it comes in
//   Logon [3:00 pm  Tue Dec 22, 2026] (2400 baud)     or (Keyboard) at the board's own keyboard
//   *** NewUser ***                                   a new user's signup
//   >> Illegal logon attempt! Tried: ...              each wrong password
//   1042 -- Dark Rider #17 -- Today 1                 the logon is complete: the caller line
//      ... the call's activity, indented ...
//   >>*>*>*> Hung Up <*<*<*<<                         the line dropped
//   Read: 3 / Time on: 12                             the call's end
//   Logoff [3:12 pm  Tue Dec 22, 2026]                after the call, unless Telegard runs with -Q
//
// A caller who never logs on (a wrong password, no name) ends after the
// logon's first lines. At the first logon of a new day Telegard ends the
// day's log with its summary and begins a new one (day_summary,
// day_heading) between the new user's line and the caller line: the day's
// first logon line and its summary stay in the log moved aside. Telegard
// colours its log with byte 3 and a colour number.
std::string colour(int n);
// Telegard's clock in its log, "3:00 pm  Tue Dec 22, 2026", for a date
// MM/DD/YY (two-digit years from 1980); a date that does not read as one
// stands as it is.
std::string dat(const std::string& date, const std::string& time = "3:00 pm");
// The blank line and the logon line; `speed` is the modem's ("2400") or
// "KB" for the board's own keyboard.
std::string logon_started(const std::string& when, const std::string& speed);
inline constexpr const char* keyboard = "KB";
inline const std::string new_user_line = "\x03\x08 ***\x03\x03 NewUser\x03\x08 ***\r\n";
std::string illegal_logon_line(const std::string& name, std::int16_t number, const std::string& password);
// The caller line with its "Today" mark: the caller number, the user's
// name and number, and the user's calls of the day.
std::string caller_line(std::int32_t callernum, const std::string& name, std::int16_t number, long today_count);
inline const std::string activity_line = "   Read mail, scanned new messages\r\n";
// The line dropped: what Telegard logs at a hang-up.
inline const std::string hung_up_line = std::string("\x03\x07") + ">>*>*>*> Hung Up <*<*<*<<\r\n";
// The call's end: the Hung Up line when the line dropped, then the count of
// messages read and the minutes on.
std::string call_ended(bool hung_up, int read = 0, int minutes = 1);
std::string logoff_line(const std::string& when);

// What Telegard adds to the end of a day's SYSOP.LOG when a new day starts
// (a summary of the day's statistics), and how it begins the new day's log.
std::string day_summary(const telegard::zlogrec& day);
std::string day_heading(const std::string& date);

// ZLOG.DAT, Telegard's history of days, once it has filed the day that
// ended at a new day's start: `day` (the day's statistics) under `date`
// (the day Telegard last began) in front of the records of `zlog`, the
// file's bytes before. Without a ZLOG.DAT (`zlog` empty) Telegard makes one
// of two undated records first; what else they hold is whatever its memory
// held, here zeros.
std::string zlog_after_day(const std::string& zlog, const telegard::zlogrec& day, const std::string& date);

}  // namespace quendrix::writer
