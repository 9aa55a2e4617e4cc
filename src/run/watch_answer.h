// Answering one request of the runner: the run it asks for, done in this
// process exactly as on the command line but without a console, then its
// outcome written beside the request, then the request removed.
#pragma once

#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/failure.h"

namespace quendrix::run {

// The exit code written for a request that is refused without a run: the
// same as the program's own for arguments it cannot take, so that a batch
// file reads 0 as done, 1 as a file that could not be used, 2 as not done.
inline constexpr int refused_request = 2;

// The outcome file's bytes: the exit code and CR LF, then the run's standard
// output exactly as the command-line run writes it.
std::string outcome_text(int code, std::string_view out);

// What the runner logs for a run, from what the run wrote on its standard
// error (lines each behind "quendrix: "): those lines joined by "; ", or
// "exit N" when it wrote none.
std::string run_summary(std::string_view err, int code);

struct answered {
  std::string log;       // the log line after "quendrix: "
  bool removed = false;  // false: the request is still there
};

// `name` is a request in the board's directory `here`; `text` is the request
// as read (at most a byte more than the limit), or why it could not be read.
// The outcome is written before the request is removed, so a runner killed
// in between answers it again at its next start, and a batch file that sees
// the request gone finds the outcome.
answered answer_request(const platform::directory& here, const std::string& name, platform::result<std::string> text,
                        const platform::environment& env);

}  // namespace quendrix::run
