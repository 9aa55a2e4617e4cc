/*
 * Picks out callers numbered between two known calls, and works out a call's place in its day by
 * subtracting caller numbers.
 */
#include "tally/missed_calls.h"

#include <algorithm>

namespace quendrix::tally {

std::vector<laston_caller> missed_calls(const std::vector<laston_caller>& laston, std::int32_t shown,
                                        std::int32_t later, bool later_counted) {
  std::vector<laston_caller> missed;
  for (const laston_caller& c : laston) {
    const bool before_later = later_counted ? c.callernum < later : c.callernum <= later;
    if (c.callernum <= 0 || c.callernum <= shown || !before_later) continue;
    // The first record with a number is kept, which is the newest one in a newest-first list.
    if (std::any_of(missed.begin(), missed.end(), [&c](const laston_caller& m) { return m.callernum == c.callernum; }))
      continue;
    missed.push_back(c);
  }
  std::sort(missed.begin(), missed.end(),
            [](const laston_caller& a, const laston_caller& b) { return a.callernum < b.callernum; });
  return missed;
}

std::int16_t place_in_day(std::int32_t callernum, const day_counts& day) {
  // Widened to 64 bits so that the subtraction cannot overflow.
  const std::int64_t first = std::int64_t{day.callernum} - day.calls;
  const std::int64_t place = callernum - first;
  if (place >= 0) return static_cast<std::int16_t>(place);
  if (!day.calls_of_day_that_ended) return 0;
  // With day.callernum 1043 and calls 5, first is 1038; call 1036 gives -2, so an ended day of 30
  // calls yields 28.
  return static_cast<std::int16_t>(std::max<std::int64_t>(0, *day.calls_of_day_that_ended + place));
}

bool began_the_day(std::int32_t callernum, const day_counts& day) {
  return std::int64_t{callernum} == std::int64_t{day.callernum} - day.calls;
}

}  // namespace quendrix::tally
