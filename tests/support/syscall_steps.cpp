/*
 * Finds the system calls a program makes and runs it again with a fault put into one of them.
 * trace_run() lists the calls from a strace log, own_steps() keeps those that concern the run's
 * own files, output and signal mask, and run_injected() takes one such step and repeats the run.
 * This works as long as the second run makes the same calls in the same order, since a step is
 * found again by its name and number.
 */
#include "support/syscall_steps.h"

#include <unistd.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::testing {

namespace {

// The calls through which a run reads, writes, names, flushes or locks a
// file, and the ones that hold its signals. Memory mapping is left out: a
// stop there is the same as a stop at the next call below.
const char* const traced =
    "trace=openat,open,creat,read,pread64,readv,write,pwrite64,writev,close,fstat,newfstatat,stat,lstat,statx,"
    "lseek,fcntl,flock,fsync,fdatasync,syncfs,ftruncate,rename,renameat,renameat2,unlink,unlinkat,link,linkat,"
    "mkdir,getdents64,ioctl,fchmod,fchown,dup2,dup3,rt_sigprocmask,rt_sigaction,inotify_init1,inotify_add_watch";

// Gives the name in front of the parenthesis, "openat" for "openat(AT_FDCWD, ...", and nothing for
// other lines, such as the "---" ones strace writes for signals.
std::string call_name(const std::string& line) {
  std::size_t n = 0;
  while (n < line.size() && (std::islower(static_cast<unsigned char>(line[n])) != 0 ||
                             std::isdigit(static_cast<unsigned char>(line[n])) != 0 || line[n] == '_'))
    ++n;
  if (n == 0 || n == line.size() || line[n] != '(') return {};
  return line.substr(0, n);
}

// LeakSanitizer cannot work under a tracer; the sanitizers' other checks do.
void untraceable_checks_off(run_options& options) { options.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1"; }

}  // namespace

bool can_trace() { return ::access("/usr/bin/strace", X_OK) == 0; }

std::vector<syscall_step> trace_run(const std::string& program, const std::vector<std::string>& args,
                                    const run_options& options) {
  temp_dir dir;
  const std::string trace = dir / "trace";
  run_options traced_options = options;
  untraceable_checks_off(traced_options);
  // The -o file keeps the trace out of the program's standard error. Strings are cut at 256 bytes.
  std::vector<std::string> prefix = {"strace", "-qq", "-s", "256", "-o", trace, "-e", traced};
  traced_options.prefix.insert(traced_options.prefix.begin(), prefix.begin(), prefix.end());
  run_program(program, args, traced_options);

  std::vector<syscall_step> steps;
  std::map<std::string, int> seen;
  std::istringstream lines(read_bytes(trace));
  for (std::string line; std::getline(lines, line);) {
    const std::string name = call_name(line);
    if (name.empty()) continue;
    // Numbers start at 1 and count per name over the whole trace, before any filtering, as
    // strace's "when=" counts them.
    steps.push_back({name, ++seen[name], line});
  }
  return steps;
}

// Follows descriptors through the trace in order: after openat of a relative name returns 5, calls
// whose first argument is 5 are kept until 5 is closed.
std::vector<syscall_step> own_steps(const std::vector<syscall_step>& steps) {
  static const std::set<std::string> path_calls = {"openat", "open",     "creat",  "newfstatat", "stat",
                                                   "lstat",  "statx",    "rename", "renameat",   "renameat2",
                                                   "unlink", "unlinkat", "link",   "linkat",     "mkdir"};
  std::set<std::string> own_fds = {"1", "2"};
  std::vector<syscall_step> own;
  for (const syscall_step& step : steps) {
    const std::string& line = step.line;
    const auto open_paren = line.find('(');
    const auto first_comma = line.find_first_of(",)", open_paren);
    const std::string first_argument = line.substr(open_paren + 1, first_comma - open_paren - 1);
    const auto quote = line.find('"');
    // A relative name: a board file, as the run is started in the board.
    const bool names_a_file = path_calls.count(step.name) != 0 && quote != std::string::npos;
    // An absolute path is not the run's own. An empty one, as in newfstatat(3, "", ...), names no
    // file, so the descriptor decides.
    const bool names_own_file =
        names_a_file && quote + 1 < line.size() && line[quote + 1] != '/' && line[quote + 1] != '"';
    const bool on_own_fd = own_fds.count(first_argument) != 0;
    if (names_own_file || on_own_fd || step.name == "rt_sigprocmask") own.push_back(step);
    // The last " = " is the result; quoted data earlier in the line may hold one too.
    const auto result_at = line.rfind(" = ");
    const std::string result = result_at == std::string::npos ? "" : line.substr(result_at + 3);
    if (names_own_file && step.name == "openat" && !result.empty() && result[0] != '-')
      own_fds.insert(result.substr(0, result.find(' ')));
    // Erased after the close itself was kept, so that a later file given the same number is not
    // taken for this one.
    if (step.name == "close" && first_argument != "1" && first_argument != "2") own_fds.erase(first_argument);
  }
  return own;
}

// Tells how this file was compiled, not the program under test. The inner #if stands apart because
// a compiler without __has_feature could not parse it.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

run_result run_injected(const syscall_step& step, const std::string& fault, const std::string& program,
                        const std::vector<std::string>& args, run_options options) {
  std::vector<std::string> prefix = {
      "strace", "-qq",
      "-o",     "/dev/null",
      "-e",     "trace=" + step.name,
      "-e",     "inject=" + step.name + ":" + fault + ":when=" + std::to_string(step.occurrence)};
  // In front of the caller's prefix, as in trace_run(), so that the prefix's own calls count the
  // same way. A third openat with the fault "error=EIO" becomes "inject=openat:error=EIO:when=3".
  options.prefix.insert(options.prefix.begin(), prefix.begin(), prefix.end());
  untraceable_checks_off(options);
  return run_program(program, args, options);
}

}  // namespace quendrix::testing
