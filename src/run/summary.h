// The one line each run says on standard error about what it did, for the
// sysop's logs and for the runner that answers an emulated board.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/caller.h"

namespace quendrix::run {

struct recorded_call {
  const tally::caller& caller;  // as the row shows it, without the new-user mark
  std::int16_t calls = 0;       // the caller's place in the day's calls
  bool hung_up = false;
  bool new_user = false;
  bool local = false;
};

// "added caller 17 Dark Rider (call 5, hung up)"
std::string added(const recorded_call& call);

// "added caller 12 Lost Soul (call 4, not in the log: Telegard was
// stopped during the call)", for a call Telegard counted but never logged.
std::string added_unlogged(const tally::caller& caller, std::int16_t calls);

// What the run did, one thing after another: "...; ...".
std::string one_after_another(const std::vector<std::string>& what);

// "no logon since the last run"
std::string no_logon();

// "reset 12/23/26: started a new screen"
std::string reset_done(std::string_view date);

// A reset that made the screen where there was none says where, so that a
// mistyped name is noticed: "reset: started a new screen where there was
// none: AFILES\CALLERS.ANS (host path afiles/CALLERS.ANS)", the host path
// as the run's other messages give it.
std::string reset_made_the_screen(std::string_view dos_path, std::string_view host_path);

// "new day 12/23/26: started a new screen; " in front of what the run did.
std::string new_day_then(std::string_view date, std::string_view what);

}  // namespace quendrix::run
