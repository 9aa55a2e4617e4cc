#include "support/syscall_steps.h"

#include <unistd.h>

#include <cctype>
#include <map>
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

std::string call_name(const std::string& line) {
  std::size_t n = 0;
  while (n < line.size() && (std::islower(static_cast<unsigned char>(line[n])) != 0 ||
                             std::isdigit(static_cast<unsigned char>(line[n])) != 0 || line[n] == '_'))
    ++n;
  if (n == 0 || n == line.size() || line[n] != '(') return {};
  return line.substr(0, n);
}

}  // namespace

bool can_trace() { return ::access("/usr/bin/strace", X_OK) == 0; }

std::vector<syscall_step> trace_run(const std::string& program, const std::vector<std::string>& args,
                                    const run_options& options) {
  temp_dir dir;
  const std::string trace = dir / "trace";
  run_options traced_options = options;
  std::vector<std::string> prefix = {"strace", "-qq", "-s", "256", "-o", trace, "-e", traced};
  traced_options.prefix.insert(traced_options.prefix.begin(), prefix.begin(), prefix.end());
  run_program(program, args, traced_options);

  std::vector<syscall_step> steps;
  std::map<std::string, int> seen;
  std::istringstream lines(read_bytes(trace));
  for (std::string line; std::getline(lines, line);) {
    const std::string name = call_name(line);
    if (name.empty()) continue;
    steps.push_back({name, ++seen[name], line});
  }
  return steps;
}

run_result run_injected(const syscall_step& step, const std::string& fault, const std::string& program,
                        const std::vector<std::string>& args, run_options options) {
  std::vector<std::string> prefix = {"strace", "-qq", "-o", "/dev/null", "-e", "trace=" + step.name, "-e",
                                     "inject=" + step.name + ":" + fault + ":when=" +
                                         std::to_string(step.occurrence)};
  options.prefix.insert(options.prefix.begin(), prefix.begin(), prefix.end());
  return run_program(program, args, options);
}

}  // namespace quendrix::testing
