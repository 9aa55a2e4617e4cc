// Calls Telegard counted but never logged. Telegard counts a call and saves
// STATUS.DAT at the logon, and puts the caller first in LASTON.DAT, but its
// SYSOP.LOG lines reach the disk only when it closes the log: stopped in the
// middle of a call (killed, a crash, a power cut) it leaves a call that is
// counted and named in LASTON.DAT and nowhere in the log. Such a call is
// over once a later call's caller line is in the log: on a board's node
// Telegard takes the next call only after the one before it ended.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tally/caller.h"

namespace quendrix::tally {

// The calls of `laston` (LASTON.DAT's records, newest first) that came
// after the last one the screen accounts for (`shown`, a caller number) and
// before the later call whose caller line the log holds (`later`, the
// number that line carries), oldest first. A local logon is counted
// nowhere and its line carries the number of the last call counted before
// it (`later_counted` false): that call came before it too. Unused records
// (caller number -1) and a number seen twice are no calls.
std::vector<laston_caller> missed_calls(const std::vector<laston_caller>& laston, std::int32_t shown,
                                        std::int32_t later, bool later_counted);

// STATUS.DAT's count of the day's calls and its caller number of the last
// call counted, and on a new day what the day that ended counted (ZLOG.DAT's
// newest record).
struct day_counts {
  std::int16_t calls = 0;
  std::int32_t callernum = 0;
  std::optional<std::int16_t> calls_of_day_that_ended;
};

// The place in its day of the call with caller number `callernum`, as the
// screen shows it. Calls and caller numbers go up together, and the day's
// first call shows 0, since Telegard counts it in the day that ended before
// it begins the new one: that call has the caller number `callernum -
// calls`. An earlier call came in the day that ended, and has its place
// there; 0 when that day's count is unknown.
std::int16_t place_in_day(std::int32_t callernum, const day_counts& day);

// Whether the call with caller number `callernum` is the one that began the
// day (see place_in_day).
bool began_the_day(std::int32_t callernum, const day_counts& day);

}  // namespace quendrix::tally
