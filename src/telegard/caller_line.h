// The caller Telegard names in SYSOP.LOG. At every completed logon, local or
// not, it logs the line that carries the "Today" mark:
//
//   ^C^C1043^C^D -- ^C^@Dark Rider #17^C^D -- ^C^CToday 1
//
// the caller number, the user's name and number, and the user's calls of
// the day; each colour code is byte 3 and one byte more, and a board may
// log without them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::telegard {

struct logged_caller {
  std::int16_t number = 0;     // the user number, 1 to 32767
  std::string name;            // 1 to 36 characters, as the log has them
  std::int64_t callernum = 0;  // the board's caller number at the logon
};

// The caller that the line's text in front of its "Today" mark names:
// "<caller number> -- <name> #<user number> -- " once the colour codes are
// taken out. Nothing for any other text, a name longer than Telegard's 36
// characters, a user number Telegard cannot have or a caller number of more
// than ten digits.
std::optional<logged_caller> caller_of_mark_line(std::string_view before_mark);

}  // namespace quendrix::telegard
