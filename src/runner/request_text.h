// What a board asks the runner for: one line of DOS text holding a run's
// arguments as they would stand on the command line, for example
// "CALLERS.ANS", "CALLERS.ANS RESET" or "CALLERS.ANS LOCAL 1 The SysOp".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quendrix::runner {

// A longer request is refused unread.
inline constexpr std::size_t request_limit = 1024;

struct request_text {
  std::vector<std::string> args;  // the run's arguments, when it is answered by a run
  std::string refusal;            // why it is not, in a few words; empty when it is
};

// The arguments are split at blanks and tabs, and a text in double quotes is
// one argument, as on the command line. A local run's logon name is the rest
// of the line after the user number, so "The SysOp" needs no quotes there.
// Refused: nothing but blanks, more than one line, bytes that are not text,
// more than four arguments, and a screen name that is not a plain file name
// or that no DOS program could have written (more than 8.3, a blank, a dot
// at its end, a device such as CON.ANS). The command line is not held to
// DOS's names: this is for requests alone.
request_text parse_request(std::string_view bytes);

// True once the request can be taken as whole without waiting for more:
// its line end is there, or it is already too long to be answered.
bool request_is_complete(std::string_view bytes);

}  // namespace quendrix::runner
