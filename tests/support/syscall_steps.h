// Every system call a run makes that can touch a file, in order, so that a
// test can stop the run or make the call fail at each one in turn: strace's
// fault injection, which reaches the n-th call of a kind exactly, where kills
// at random moments miss the narrow windows between two calls.
#pragma once

#include <string>
#include <vector>

#include "support/run_program.h"

namespace quendrix::testing {

struct syscall_step {
  std::string name;    // "openat"
  int occurrence = 0;  // 1 for the run's first call of that name
  std::string line;    // the call as traced, e.g. openat(AT_FDCWD, "STATUS.DAT", ...) = 3
};

// The calls of one run of `program`, left to finish.
std::vector<syscall_step> trace_run(const std::string& program, const std::vector<std::string>& args,
                                    const run_options& options);

// Of those, the ones on the run's own files: names relative to its
// directory (the board's), the descriptors opened from them, standard
// output and error, and the signal mask. Under the sanitizers, whose runtime
// makes calls of its own that cannot fail quietly, these are the steps.
std::vector<syscall_step> own_steps(const std::vector<syscall_step>& steps);

// True when this build runs under AddressSanitizer.
bool sanitized();

// The same run with `fault` done at `step`, in strace's words: "signal=KILL",
// "signal=TERM", "error=EIO".
run_result run_injected(const syscall_step& step, const std::string& fault, const std::string& program,
                        const std::vector<std::string>& args, run_options options);

// Whether strace is there to run these.
bool can_trace();

}  // namespace quendrix::testing
