// Answering one request of the runner: the run it asks for, and what the
// outcome file says of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/failure.h"
#include "runner/request_queue.h"

namespace quendrix::runner {

// The exit code written for a request that is refused without a run: the
// same as the program's own for arguments it cannot take, so that a batch
// file reads 0 as done, 1 as a file that could not be used, 2 as not done.
inline constexpr int refused_request = 2;

// The outcome file's bytes, for the node's batch file to TYPE, every line
// ending with CR LF: the exit code on the first line; then the run's
// standard output as the command-line run writes it, with a line end after
// a last message that has none; then, when `said` is not empty, "quendrix: "
// and `said` (the run's lines on standard error as one line, control bytes
// shown as "?"), so that the node's window tells what the run did or why it
// failed.
std::string outcome_text(int code, std::string_view out, std::string_view said);

// The lines a run wrote on its standard error (each behind "quendrix: ")
// joined by "; "; empty when it wrote none.
std::string said_in_one_line(std::string_view err);

// What the runner logs for a run: said_in_one_line(err), or "exit N" when
// the run said nothing.
std::string run_summary(std::string_view err, int code);

// What the runner does with a request: the outcome file's bytes, and its
// log line after "quendrix: " and the request's name.
struct answer {
  std::string outcome;
  std::string log;
};

// The run a request asks for, done in this process exactly as on the
// command line but without a console, in the board's directory `here`; or
// its refusal, when it is bad. `request.text` is the request as read (at
// most a byte more than the limit), or why it could not be read. Writing
// the outcome and removing the request are the runner's (runner/watch.cpp).
answer answer_request(const platform::directory& here, const whole_request& request, const platform::environment& env);

}  // namespace quendrix::runner
