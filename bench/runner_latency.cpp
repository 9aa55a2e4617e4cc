// runner_latency: how fast the runner (quendrix --watch) answers a board's
// requests, and what it uses while it waits for the next. For bench/run.sh.
//
//   runner_latency QUENDRIX SAMPLEBOARD BOARD REQUESTS IDLE_SECONDS
//
// BOARD is a board after a reset whose screen is LOGON1.ANS. The runner is
// started in it, then REQUESTS times: one call is played (sampleboard call),
// the request NODE1.QRQ is written as a DOS batch line writes it (created,
// written, closed), and the time from just before it is created until the
// outcome NODE1.QRS has its name is taken; the next call waits until the
// runner has removed the request, as the batch file does. Then the runner is
// left alone for IDLE_SECONDS, and what it used meanwhile is read from /proc:
// its processor time in clock ticks (utime + stime), in nanoseconds where
// the kernel keeps it (schedstat), and its context switches. Every outcome
// must say exit code 0, and the runner must stop cleanly on SIGTERM.
//
// Prints one line of figures for the script:
//   requests N median_ms M p99_ms P max_ms X idle_s S idle_ticks T idle_ns U idle_switches C
//
//   runner_latency --backlog QUENDRIX BOARD WAITING
//
// The other measure: WAITING requests (B00001.QRQ, ...) are written before
// the runner starts, as after a night the runner was down, and the runner
// answers them all; what it used per request is the processor time from its
// start until the last is removed, divided by WAITING. Prints:
//   waiting N seconds S cpu_ms_per_request C
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* request_name = "NODE1.QRQ";
constexpr const char* outcome_name = "NODE1.QRS";
constexpr std::string_view request_line = "LOGON1.ANS\r\n";
constexpr auto patience = 10s;  // for any one answer, or the runner's start

[[noreturn]] void die(const std::string& why) {
  std::cerr << "runner_latency: " << why << "\n";
  std::exit(1);
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts `argv` in `directory` with standard error to `err_path` (or left
// as it is when empty) and standard input and output on /dev/null.
pid_t start(const std::vector<std::string>& argv, const std::string& directory, const std::string& err_path) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) die(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0) ::_exit(126);
    if (!err_path.empty()) {
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (err < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) die(std::string("waitpid: ") + std::strerror(errno));
  return status;
}

// What the runner has used so far, from /proc.
struct usage {
  long long ticks = 0;         // utime + stime
  long long nanoseconds = -1;  // time on a processor, when schedstat is there
  long long switches = 0;      // voluntary and involuntary
};

usage usage_of(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  usage u;
  const std::string stat = slurp(proc + "/stat");
  const auto after_name = stat.rfind(')');
  if (after_name == std::string::npos) die("cannot read " + proc + "/stat");
  std::istringstream fields(stat.substr(after_name + 2));
  std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
  // From the state (field 3) on: utime and stime are fields 14 and 15.
  if (f.size() < 13) die("cannot read " + proc + "/stat");
  u.ticks = std::stoll(f[11]) + std::stoll(f[12]);
  std::istringstream schedstat(slurp(proc + "/schedstat"));
  if (!(schedstat >> u.nanoseconds)) u.nanoseconds = -1;
  std::istringstream status(slurp(proc + "/status"));
  for (std::string line; std::getline(status, line);) {
    for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
      if (line.rfind(key, 0) == 0) u.switches += std::stoll(line.substr(std::strlen(key)));
  }
  return u;
}

class directory_events {
 public:
  explicit directory_events(const std::string& directory) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || ::inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO | IN_DELETE) < 0)
      die("cannot watch " + directory + ": " + std::strerror(errno));
  }
  ~directory_events() { ::close(fd_); }
  directory_events(const directory_events&) = delete;
  directory_events& operator=(const directory_events&) = delete;

  void forget_all() {
    while (!next(0ms).empty()) {
    }
  }

  // The events that came within `wait`, as "moved NAME" and "deleted NAME".
  std::vector<std::string> next(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (ready < 0 && errno != EINTR) die(std::string("poll: ") + std::strerror(errno));
    std::vector<std::string> events;
    if (ready <= 0) return events;
    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) return events;
      die(std::string("reading events: ") + std::strerror(errno));
    }
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += static_cast<ssize_t>(sizeof event + event.len);
      if (event.len == 0) continue;
      const std::string what = (event.mask & IN_MOVED_TO) != 0 ? "moved " : "deleted ";
      events.push_back(what + std::string(name, ::strnlen(name, event.len)));
    }
    return events;
  }

 private:
  int fd_;
};

void write_request(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die("cannot create " + path + ": " + std::strerror(errno));
  if (::write(fd, request_line.data(), request_line.size()) != static_cast<ssize_t>(request_line.size()))
    die("cannot write " + path);
  if (::close(fd) != 0) die("cannot close " + path);
}

double milliseconds(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

// Every request waiting before the runner starts, answered; the figures.
int backlog(const std::string& quendrix, const std::string& board, long waiting) {
  std::vector<std::string> names;
  for (long i = 1; i <= waiting; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "B%05ld.QRQ", i);
    names.push_back(board + "/" + name);
    write_request(names.back());
  }
  const std::string log = board + ".backlog.log";
  const auto started = clock_type::now();
  const pid_t runner = start({quendrix, "--watch"}, board, log);
  for (std::size_t next = 0; next < names.size();) {
    if (::access(names[next].c_str(), F_OK) != 0) {
      ++next;
      continue;
    }
    if (clock_type::now() - started > std::chrono::minutes(30))
      die("the backlog is not answered; its log:\n" + slurp(log));
    std::this_thread::sleep_for(2ms);
  }
  const auto took = clock_type::now() - started;
  const usage used = usage_of(runner);
  ::kill(runner, SIGTERM);
  const int status = wait_for(runner);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("the runner did not stop cleanly; its log:\n" + slurp(log));
  const double cpu_ms = used.nanoseconds >= 0
                            ? static_cast<double>(used.nanoseconds) / 1e6
                            : static_cast<double>(used.ticks) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::printf("waiting %ld seconds %.2f cpu_ms_per_request %.3f\n", waiting,
              std::chrono::duration<double>(took).count(), cpu_ms / static_cast<double>(waiting));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--backlog") {
    const long waiting = std::strtol(argv[4], nullptr, 10);
    if (waiting < 1 || waiting > 99999) die("WAITING must be from 1 to 99999");
    return backlog(argv[2], argv[3], waiting);
  }
  if (argc != 6) {
    std::cerr << "usage: runner_latency QUENDRIX SAMPLEBOARD BOARD REQUESTS IDLE_SECONDS\n";
    return 2;
  }
  const std::string quendrix = argv[1], sampleboard = argv[2], board = argv[3];
  const long requests = std::strtol(argv[4], nullptr, 10);
  const long idle_seconds = std::strtol(argv[5], nullptr, 10);
  if (requests < 1 || idle_seconds < 1) die("REQUESTS and IDLE_SECONDS must be at least 1");
  const std::string request = board + "/" + request_name;
  const std::string outcome = board + "/" + outcome_name;
  const std::string log = board + ".runner.log";

  directory_events events(board);
  const pid_t runner = start({quendrix, "--watch"}, board, log);
  // Ready once it says it watches; its start is not what is measured.
  for (const auto give_up = clock_type::now() + patience; slurp(log).find("watching") == std::string::npos;) {
    if (clock_type::now() > give_up) die("the runner did not start; its log:\n" + slurp(log));
    std::this_thread::sleep_for(1ms);
  }

  std::vector<double> answered;
  for (long i = 0; i < requests; ++i) {
    const std::string number = std::to_string(1 + i % 250);
    const std::vector<std::string> call = {
        sampleboard, "call", board, "--name", "Caller " + number, "--number", number, "--posts", std::to_string(i % 3)};
    if (wait_for(start(call, board, "")) != 0) die("sampleboard call failed");
    if (::unlink(outcome.c_str()) != 0 && errno != ENOENT) die("cannot remove " + outcome);
    events.forget_all();

    const auto asked = clock_type::now();
    write_request(request);
    bool outcome_there = false, request_gone = false;
    while (!outcome_there || !request_gone) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(asked + patience - clock_type::now());
      if (left <= 0ms) die("no answer to request " + std::to_string(i + 1) + "; the runner's log:\n" + slurp(log));
      for (const std::string& e : events.next(left)) {
        if (e == std::string("moved ") + outcome_name && !outcome_there) {
          answered.push_back(milliseconds(clock_type::now() - asked));
          outcome_there = true;
        }
        if (e == std::string("deleted ") + request_name) request_gone = true;
      }
    }
    const std::string said = slurp(outcome);
    if (said.rfind("0\r\n", 0) != 0) die("request " + std::to_string(i + 1) + " was answered with:\n" + said);
  }

  // The runner's last log line and its return to waiting are not idleness.
  std::this_thread::sleep_for(200ms);
  const usage before = usage_of(runner);
  std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
  const usage after = usage_of(runner);

  ::kill(runner, SIGTERM);
  const int status = wait_for(runner);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("the runner did not stop cleanly; its log:\n" + slurp(log));

  std::sort(answered.begin(), answered.end());
  const std::size_t n = answered.size();
  const double median = n % 2 == 1 ? answered[n / 2] : (answered[n / 2 - 1] + answered[n / 2]) / 2;
  // The nearest rank: the smallest time that at least 99 % of the answers took at most.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
  const double p99 = answered[std::max<std::size_t>(rank, 1) - 1];
  const bool timed = before.nanoseconds >= 0 && after.nanoseconds >= 0;
  const long long idle_ns = timed ? after.nanoseconds - before.nanoseconds : -1;
  std::printf("requests %zu median_ms %.2f p99_ms %.2f max_ms %.2f", n, median, p99, answered.back());
  std::printf(" idle_s %ld idle_ticks %lld idle_ns %lld idle_switches %lld\n", idle_seconds, after.ticks - before.ticks,
              idle_ns, after.switches - before.switches);
  return 0;
}
