/*
 * Builds the sentences a run reports about itself, as plain strings with no state between calls.
 * Names, dates and paths pass through ansi::printable; text that is already a finished sentence,
 * as in one_after_another and new_day_then, is joined unchanged.
 */
#include "run/summary.h"

#include "ansi/text.h"

namespace quendrix::run {

// The notes keep a fixed order whatever is set: call 5 by a new local user gives "call 5, new
// user, local".
std::string added(const recorded_call& call) {
  std::string notes = "call " + std::to_string(call.calls);
  if (call.new_user) notes += ", new user";
  if (call.hung_up) notes += ", hung up";
  if (call.local) notes += ", local";
  // The name as the screen shows it: no control byte reaches a log either.
  return "added caller " + std::to_string(call.caller.cnumber) + " " + ansi::printable(call.caller.lname) + " (" +
         notes + ")";
}

std::string added_unlogged(const tally::caller& caller, std::int16_t calls) {
  return "added caller " + std::to_string(caller.cnumber) + " " + ansi::printable(caller.lname) + " (call " +
         std::to_string(calls) + ", not in the log: Telegard was stopped during the call)";
}

std::string one_after_another(const std::vector<std::string>& what) {
  std::string all;
  // The separator depends on what has been gathered so far, so the first entry gets none and an
  // empty list gives an empty string.
  for (const std::string& w : what) all += (all.empty() ? "" : "; ") + w;
  return all;
}

std::string no_logon() { return "no logon since the last run"; }

std::string reset_done(std::string_view date) {
  // Without a date the sentence drops it and its space.
  if (date.empty()) return "reset: started a new screen";
  return "reset " + ansi::printable(date) + ": started a new screen";
}

std::string reset_made_the_screen(std::string_view dos_path, std::string_view host_path) {
  return "reset: started a new screen where there was none: " + ansi::printable(dos_path) + " (host path " +
         ansi::printable(host_path) + ")";
}

std::string new_day_then(std::string_view date, std::string_view what) {
  return "new day " + ansi::printable(date) + ": started a new screen; " + std::string(what);
}

}  // namespace quendrix::run
