// What one caller did: the difference between today's statistics and the
// tally of the previous run, and who the caller was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tally/quendrixdat.h"
#include "telegard/caller_line.h"
#include "telegard/systatrec.h"

namespace quendrix::tally {

struct caller_values {
  std::int16_t posts = 0;
  std::int16_t uploads = 0;
  std::int16_t ulk = 0;
  std::int16_t downloads = 0;
  std::int16_t dlk = 0;
};

// Each value is today's minus the tally's, in 16-bit signed arithmetic, and 0
// unless today's value is the greater one (a new Telegard day, for one).
caller_values differences(const telegard::today_stats& today, const quendrixdat& tally);

// The caller is new when the day's new-user count rose since the last run.
bool is_new_user(const telegard::today_stats& today, const quendrixdat& tally);

inline constexpr std::string_view new_user_mark = " <new>";

// The longest logon name taken from the command line: as long as the
// longest name Telegard itself keeps.
inline constexpr std::size_t longest_logon_name = 36;

struct caller {
  std::int16_t cnumber = 0;
  std::string lname;
};

// Who made the call. LASTON.DAT's first record is the latest caller who came
// in by modem: for a local logon Telegard leaves LASTON.DAT alone and
// raises no call count, but its log's caller line names the user all the
// same, with the caller number of the last call it counted. A caller line
// that names another user than LASTON.DAT's first record, with a caller
// number no lower than that record's, is such a logon: that user is the
// caller, taken as a local run takes the caller from its command line. A
// lower caller number is an earlier call among several the run finds (on a
// board of several nodes): LASTON.DAT's first record came later. A line
// that names the same user, or none that can be read, leaves LASTON.DAT's
// record too.
struct laston_caller {
  caller who;
  std::int32_t callernum = 0;  // the board's caller number at that logon
};
struct call_caller {
  caller who;
  bool local = false;  // taken from the log's caller line
};
call_caller caller_of_call(const laston_caller& laston, const std::optional<telegard::logged_caller>& logged);

// A local run names the caller on the command line. A missing user number or
// logon name keeps the value from LASTON.DAT; a name longer than Telegard's 36
// characters is cut to 36.
void apply_local(caller& c, std::optional<std::string_view> number, std::optional<std::string_view> name);

// Reads a user number the way C's atoi does on a 32-bit machine: blanks
// skipped, one sign, digits up to the first other character, wrapping in 32
// bits; the low 16 bits are the number.
std::int16_t atoi16(std::string_view text);

}  // namespace quendrix::tally
