// Real faults during a run: a file-size limit (the write fails as on a full
// disk), read-only files and directories, missing directories. Each run must
// say so, exit with 1 and leave every file exactly as it was, with nothing
// left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_plain.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

// Everything under the board: names and contents.
std::map<std::string, std::string> snapshot(const board& b) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(b.root())) {
    const std::string rel = fs::relative(e.path(), b.root()).string();
    if (e.is_symlink()) {
      files[rel] = "<link to " + fs::read_symlink(e.path()).string() + ">";
    } else if (e.is_directory()) {
      files[rel] = "<dir>";
    } else {
      files[rel] = e.is_regular_file() ? read_bytes(e.path().string()) : "<other>";
    }
  }
  return files;
}

// Runs under a file-size limit, with SIGXFSZ ignored so that a write past
// the limit fails with EFBIG the way a write to a full disk fails.
run_result run_with_size_limit(const board& b, std::size_t limit, const std::vector<std::string>& args) {
  run_options o;
  o.prefix = {"prlimit", "--fsize=" + std::to_string(limit), "bash", "-c", "trap '' XFSZ; exec \"$0\" \"$@\""};
  return b.run(args, o);
}

// Root ignores permission bits, so permission faults run as nobody. Every
// file and directory of the board is opened up for nobody first; a test then
// takes away what it wants to fail.
void let_nobody_in(const board& b) {
  for (const auto& e : fs::recursive_directory_iterator(b.root()))
    fs::permissions(e.path(), e.is_directory() ? fs::perms::all : fs::perms(0666), fs::perm_options::add);
  fs::permissions(b.root(), fs::perms::all, fs::perm_options::add);
}

// Runs a copy of the program that nobody may run (the build tree may be in
// a private directory).
run_result run_as_nobody(const board& b, const std::vector<std::string>& args) {
  run_options o;
  o.directory = b.root();
  if (::geteuid() != 0) return run_program(quendrix_binary(), args, o);
  const std::string program = b.path("quendrix-copy");
  fs::copy_file(quendrix_binary(), program, fs::copy_options::overwrite_existing);
  fs::permissions(program, fs::perms(0755));
  o.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  const run_result r = run_program(program, args, o);
  fs::remove(program);
  return r;
}

// Wine run by root lets every file be written whatever its read-only
// attribute (wine keeps it as the missing write permission bits), and
// setpriv's run as nobody would need a wine prefix of nobody's. The test
// command runs these cases under wine as a user other than root as well.
bool wine_as_root() { return testing_windows_program() && ::geteuid() == 0; }
constexpr const char* wine_ignores_read_only =
    "wine run by root ignores the read-only attribute; the test command runs this case under wine as nobody";

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(b.reset().exit_code, 0);
    b.logon("Dark Rider", 17);
  }
  board b;
};

TEST_F(Faults, AFileSizeLimitDuringANormalRunChangesNothing) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "prlimit's file-size limit would bind wine";
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 1000, {"LOGON1.ANS"});  // the new screen is 1511 bytes
  EXPECT_EQ(r.out, expected::could_not_write_screen());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(b), before);
  ASSERT_EQ(b.normal().exit_code, 0);  // and the call is recorded once the space is there
  EXPECT_EQ(b.screen().size(), expected::screen_size(1));
}

TEST_F(Faults, AFileSizeLimitDuringAResetChangesNothing) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "prlimit's file-size limit would bind wine";
  ASSERT_EQ(b.normal().exit_code, 0);
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 1000, {"LOGON1.ANS", "RESET"});  // 1383 bytes
  EXPECT_EQ(r.out, expected::could_not_write_screen());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AFailedTallyWriteIsPutBack) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "prlimit's file-size limit would bind wine";
  // A call without a logon writes only the tally; a damaged five-byte tally
  // (which has no log position, so the log is read from its start) and a
  // ten-byte limit make the 29-byte write fail partway.
  write_bytes(b.log_path(), "   Logon failed\r\n");
  write_bytes(b.tally_path(), std::string("\x01\x02\x03\x04\x05", 5));
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 10, {"LOGON1.ANS"});
  EXPECT_EQ(r.out, expected::line_breaks(11) + expected::could_not_write_tally());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

// What a run may not write, made so for a run as nobody: each run is
// refused with the file's own message and changes nothing. A reset that
// cannot replace the screen changes neither file: a new tally beside
// yesterday's screen would have the next callers' rows added under
// yesterday's.
struct read_only_case {
  const char* what;
  bool a_call_first;                                   // a call recorded before
  std::function<std::string(const board&)> read_only;  // what is made so
  unsigned mode;
  std::vector<std::string> args;
  std::string out;
};

void PrintTo(const read_only_case& c, std::ostream* os) { *os << c.what; }

class ReadOnly : public Faults, public ::testing::WithParamInterface<read_only_case> {};

TEST_P(ReadOnly, IsNotWrittenAndNothingChanges) {
  if (wine_as_root()) GTEST_SKIP() << wine_ignores_read_only;
  const read_only_case& c = GetParam();
  if (c.a_call_first) {
    ASSERT_EQ(b.normal().exit_code, 0);
  }
  let_nobody_in(b);
  ::chmod(c.read_only(b).c_str(), c.mode);
  const auto before = snapshot(b);
  const run_result r = run_as_nobody(b, c.args);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadOnly,
    ::testing::Values(
        read_only_case{"the screen, in a normal run", false, [](const board& b) { return b.screen_path(); }, 0444,
                       {"LOGON1.ANS"}, expected::could_not_open_screen()},
        read_only_case{"the screen, in a reset over a day of callers", true,
                       [](const board& b) { return b.screen_path(); }, 0444, {"LOGON1.ANS", "RESET"},
                       expected::cannot_open_output()},
        read_only_case{"the screen's directory, in a normal run", false, [](const board& b) { return b.afiles(); },
                       0555, {"LOGON1.ANS"}, expected::could_not_write_screen()},
        read_only_case{"the screen's directory, in a reset", false, [](const board& b) { return b.afiles(); }, 0555,
                       {"LOGON1.ANS", "RESET"}, expected::cannot_open_output()}),
    case_name());
// clang-format on

// A read-only plain copy: on Windows no rename replaces it, so the run
// stops before anything is decided, as for a read-only screen, and
// ATTRIB -R mends it; a POSIX host's rename replaces it, and the new one
// takes the screen's permission bits.
TEST_F(Faults, AReadOnlyPlainCopy) {
  if (wine_as_root()) GTEST_SKIP() << wine_ignores_read_only;
  let_nobody_in(b);
  if (::geteuid() == 0) {
    for (const std::string& p : {b.screen_path(), b.screen_path("LOGON1.MSG")})
      ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
  }
  ::chmod(b.screen_path("LOGON1.MSG").c_str(), 0444);
  const auto before = snapshot(b);
  const run_result r = run_as_nobody(b, {"LOGON1.ANS"});
  if (testing_windows_program()) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, expected::could_not_write_screen());
    EXPECT_NE(r.err.find("AFILES\\LOGON1.MSG"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(b), before);
  } else {
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_bytes(b.screen_path("LOGON1.MSG")),
              expected::plain::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  }
}

TEST_F(Faults, AReadOnlyDataDirectory) {
  if (wine_as_root()) GTEST_SKIP() << wine_ignores_read_only;
  // The tally is written in place, so normal runs go on...
  let_nobody_in(b);
  // ...by the node that owns the screen (a new screen keeps its owner).
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(b.screen_path().c_str(), 65534, 65534), 0);
  }
  ::chmod(b.gfiles().c_str(), 0555);
  const run_result normal = run_as_nobody(b, {"LOGON1.ANS"});
  EXPECT_EQ(normal.exit_code, 0) << normal.out << normal.err;
  EXPECT_EQ(b.screen().size(), expected::screen_size(1));
  // ...but a first reset cannot create the tally file.
  ::chmod(b.gfiles().c_str(), 0777);
  fs::remove(b.tally_path());
  ::chmod(b.gfiles().c_str(), 0555);
  const auto before = snapshot(b);
  const run_result reset = run_as_nobody(b, {"LOGON1.ANS", "RESET"});
  EXPECT_EQ(reset.out, expected::could_not_open_tally());
  EXPECT_EQ(reset.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AMissingLogDirectory) {
  fs::remove_all(b.logs());
  const auto before = snapshot(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, expected::could_not_open_log());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AScreenThatIsADirectory) {
  fs::remove(b.screen_path());
  fs::create_directory(b.screen_path());
  const auto before = snapshot(b);
  const run_result normal = b.normal();
  EXPECT_EQ(normal.out, expected::could_not_open_screen());
  EXPECT_EQ(normal.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
  const run_result reset = b.reset();
  EXPECT_EQ(reset.out, expected::cannot_open_output());
  EXPECT_EQ(reset.exit_code, 1);
  EXPECT_TRUE(fs::is_directory(b.screen_path()));
}

TEST_F(Faults, ALogThatIsADirectory) {
  fs::remove(b.log_path());
  fs::create_directory(b.log_path());
  const auto before = snapshot(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, expected::could_not_open_log());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

// The tally keeps the log position in 32 bits. A host can grow a log past
// 2 GiB, which would wrap the position and count old calls again: the run
// stops instead, and changes nothing.
TEST_F(Faults, ALogPastTwoGigabytesIsRefusedNotWrapped) {
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::int64_t two_gib = std::int64_t{1} << 31;
  ASSERT_EQ(::truncate(b.log_path().c_str(), two_gib - 10), 0);  // sparse: no disk used
  b.set_tally({.calls = 1, .loc = static_cast<std::int32_t>(two_gib - 10)});
  b.logon("Past The End", 9);
  const std::string screen = b.screen();
  const std::string tally = b.tally();
  const run_result r = b.normal();
  EXPECT_EQ(r.out, expected::could_not_open_log());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("past 2 GiB"), std::string::npos) << r.err;
  EXPECT_EQ(b.screen(), screen);
  EXPECT_EQ(b.tally(), tally);
}

// What a run with the logon seen and no LASTON.DAT says on standard error.
std::string no_laston() {
  return expected::said_line("cannot open GFILES\\LASTON.DAT (host path GFILES/LASTON.DAT): No such file or directory");
}

// Started as a daemon or a cron line starts it, with some standard
// descriptors closed: whatever the run says must go nowhere, never into the
// files it opens.
struct closed_descriptors {
  const char* what;
  const char* redirections;  // for the shell that starts the run
  bool laston_missing;       // a failing run: the logon is seen, LASTON.DAT is not there
  std::string out = "";      // what reaches standard output when it is open
  std::string err = "";      // and standard error
};

class ClosedDescriptors : public ::testing::TestWithParam<closed_descriptors> {};

TEST_P(ClosedDescriptors, PutNoStrayBytesIntoTheBoardsFiles) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program
                 << "wine itself needs descriptors 0 to 2; closed, it takes them for its own and hangs";
  const closed_descriptors& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  // A bell on standard output for each, more than it holds back: some go
  // out while the tally and the screen are open.
  std::string hangups;
  for (int i = 0; i < 5000; ++i) hangups += hung_up_line;
  b.log(hangups);
  if (c.laston_missing) fs::remove(b.laston_path());
  const auto before = snapshot(b);
  run_options o;
  o.prefix = {"bash", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirections};
  const run_result r = b.run({"LOGON1.ANS"}, o);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.signal, 0);
  if (c.laston_missing) {
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(snapshot(b), before);
  } else {
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {0, 5000, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(tally_is(b.tally(), {.hangups = 5000, .calls = 1, .loc = b.log_end()}, b.sysop_log()));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedDescriptors,
    ::testing::Values(closed_descriptors{"a good run without standard output and error", ">&- 2>&-", false},
                      closed_descriptors{"a good run without any standard descriptor", "<&- >&- 2>&-", false},
                      closed_descriptors{"a good run without standard error", "2>&-", false,
                                         std::string(5000, '\a') + expected::sweep()},
                      closed_descriptors{"a failing run without standard output and error", ">&- 2>&-", true},
                      closed_descriptors{"a failing run without any standard descriptor", "<&- >&- 2>&-", true},
                      closed_descriptors{"a failing run without standard output", ">&-", true, "", no_laston()}),
    case_name());
// clang-format on

// A file-size limit with SIGXFSZ left as it comes: the run itself must turn
// the signal's EFBIG into its "Could not write" message.
struct size_limit {
  const char* what;
  std::size_t limit;
  std::vector<std::string> args;
  std::function<void(board&)> prepare;
  std::string out;
};

class SizeLimit : public ::testing::TestWithParam<size_limit> {};

TEST_P(SizeLimit, FailsTheWriteAndChangesNothing) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "prlimit's file-size limit would bind wine";
  const size_limit& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  c.prepare(b);
  const auto before = snapshot(b);
  run_options o;
  o.prefix = {"prlimit", "--fsize=" + std::to_string(c.limit)};
  const run_result r = b.run(c.args, o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, c.out);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(b), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Writes, SizeLimit,
    ::testing::Values(
        size_limit{"the new screen of a normal run", 1000, {"LOGON1.ANS"}, [](board&) {},
                   expected::could_not_write_screen()},
        size_limit{"the fresh screen of a reset", 1000, {"LOGON1.ANS", "RESET"},
                   [](board& b) { ASSERT_EQ(b.normal().exit_code, 0); }, expected::could_not_write_screen()},
        size_limit{"the tally",
                   10,
                   {"LOGON1.ANS"},
                   [](board& b) {
                     write_bytes(b.log_path(), "   Logon failed\r\n");
                     write_bytes(b.tally_path(), std::string("\x01\x02\x03\x04\x05", 5));
                   },
                   expected::line_breaks(11) + expected::could_not_write_tally()}),
    case_name());
// clang-format on

// Runs with standard output a pipe whose reader has already gone, as with
// `quendrix LOGON1.ANS | head -c0` or a wrapper that stopped listening.
run_result run_with_unread_output(const board& b, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  ::close(out_pipe[0]);
  std::vector<std::string> argv_strings{quendrix_binary()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::setsid();
    if (::chdir(b.root().c_str()) != 0) ::_exit(126);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    const int null_in = ::open("/dev/null", O_RDONLY);
    ::dup2(null_in, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  run_result r;
  char buffer[4096];
  for (ssize_t n; (n = ::read(err_pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    r.err.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(err_pipe[0]);
  const process_end end = wait_for(pid);
  r.exit_code = end.exit_code;
  r.signal = end.signal;
  return r;
}

const std::string output_lost =
    expected::said_line("cannot write standard output: Broken pipe; the run goes on without it");

// The board's files are the job. Standard output that nobody reads is lost,
// said once on standard error, and the run's exit code is the job's.
struct unread_output {
  const char* what;
  bool laston_missing;
  int exit_code;
  std::string err;
};

class UnreadOutput : public ::testing::TestWithParam<unread_output> {};

TEST_P(UnreadOutput, TheRunFinishesItsJob) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program
                 << "the test starts the program itself, without wine, and expects a POSIX host path in its message";
  const unread_output& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  std::string hangups;  // 5000 bells, more than standard output holds back
  for (int i = 0; i < 5000; ++i) hangups += hung_up_line;
  b.log(hangups);
  if (c.laston_missing) fs::remove(b.laston_path());
  const auto before = snapshot(b);
  const run_result r = run_with_unread_output(b, {"LOGON1.ANS"});
  EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exit_code, c.exit_code);
  EXPECT_EQ(r.err, c.err);
  if (c.laston_missing) {
    EXPECT_EQ(snapshot(b), before);
  } else {
    EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {0, 5000, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(tally_is(b.tally(), {.hangups = 5000, .calls = 1, .loc = b.log_end()}, b.sysop_log()));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, UnreadOutput,
    ::testing::Values(unread_output{"a good run", false, 0,
                                    output_lost + expected::said_line(expected::added_caller(17, "Dark Rider",
                                                                                              "call 1, hung up"))},
                      unread_output{"a failing run", true, 1, output_lost + no_laston()}),
    case_name());
// clang-format on

// A read that fails with EIO, as a bad sector makes it fail: strace injects
// the error into the chosen read of one file. Whatever the file, the run
// says so in the board's words for that file, explains it on standard
// error, exits with 1 and changes nothing, so the next run tries it all
// again.
struct read_error {
  const char* what;
  const char* file;     // under the board
  const char* syscall;  // how the run reads that file
  int when;             // which of those reads fails
  std::vector<std::string> args;
  std::function<void(board&)> prepare;
  std::string out;
  std::string err;
};

class ReadError : public ::testing::TestWithParam<read_error> {};

TEST_P(ReadError, FailsTheRunAndChangesNothing) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "strace injects the read errors";
  const read_error& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  c.prepare(b);
  const auto before = snapshot(b);
  run_options o;
  o.prefix = {"strace",
              "-f",
              "-qq",
              "-o",
              "/dev/null",
              "-P",
              b.path(c.file),
              "-e",
              std::string("trace=") + c.syscall,
              "-e",
              std::string("inject=") + c.syscall + ":error=EIO:when=" + std::to_string(c.when)};
  // A sanitizer build's leak check cannot work under ptrace; the rest can.
  o.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
  const run_result r = b.run(c.args, o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, c.out);
  // STATUS.DAT is named with the board's directory it was looked for in.
  std::string err = c.err;
  if (const auto at = err.find("{board}/STATUS.DAT"); at != std::string::npos) err.replace(at, 18, b.status_named());
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(snapshot(b), before);
}

const std::vector<std::string> normal_args{"LOGON1.ANS"};
void as_it_is(board&) {}
void with_a_hang_up(board& b) { b.log(hung_up_line); }
// What the run says on standard error when `doing` fails that way.
std::string io_error(const std::string& doing) { return expected::said_line(doing + ": Input/output error"); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ReadError,
    ::testing::Values(
        read_error{"STATUS.DAT in a normal run", "STATUS.DAT", "pread64", 1, normal_args, as_it_is,
                   expected::could_not_open_status(), io_error("cannot read STATUS.DAT (host path {board}/STATUS.DAT)")},
        read_error{"STATUS.DAT in a reset", "STATUS.DAT", "pread64", 1, {"LOGON1.ANS", "RESET"}, as_it_is,
                   expected::could_not_open_status(), io_error("cannot read STATUS.DAT (host path {board}/STATUS.DAT)")},
        read_error{"QUENDRIX.DAT", "GFILES/QUENDRIX.DAT", "pread64", 1, normal_args, as_it_is,
                   expected::could_not_open_tally(),
                   io_error("cannot read GFILES\\QUENDRIX.DAT (host path GFILES/QUENDRIX.DAT)")},
        // A call without a logon rewrites the tally alone, in place; what was
        // there is read first, to be put back should the write fail.
        read_error{"QUENDRIX.DAT read again before it is written", "GFILES/QUENDRIX.DAT", "pread64", 2,
                   normal_args, [](board& b) { write_bytes(b.log_path(), "   Logon failed\r\n"); },
                   expected::line_breaks(11) + expected::could_not_write_tally(),
                   io_error("cannot write GFILES\\QUENDRIX.DAT (host path GFILES/QUENDRIX.DAT)")},
        read_error{"the screen", "AFILES/LOGON1.ANS", "pread64", 1, normal_args, as_it_is,
                   expected::could_not_open_screen(),
                   io_error("cannot read AFILES\\LOGON1.ANS (host path AFILES/LOGON1.ANS)")},
        // No bell for the hang-up that was never counted.
        read_error{"SYSOP.LOG", "LOGS/SYSOP.LOG", "read", 1, normal_args, with_a_hang_up,
                   expected::could_not_open_log(),
                   io_error("cannot read LOGS\\SYSOP.LOG (host path LOGS/SYSOP.LOG)")},
        // The first block holds the logon and a hang-up; none of it counts.
        read_error{"SYSOP.LOG in its second block", "LOGS/SYSOP.LOG", "read", 2, normal_args,
                   [](board& b) { b.log(hung_up_line + std::string(100000, 'x') + "\r\n" + hung_up_line); },
                   expected::could_not_open_log(),
                   io_error("cannot read LOGS\\SYSOP.LOG (host path LOGS/SYSOP.LOG)")},
        read_error{"LASTON.DAT", "GFILES/LASTON.DAT", "pread64", 1, normal_args, as_it_is,
                   expected::could_not_open_laston(),
                   io_error("cannot read GFILES\\LASTON.DAT (host path GFILES/LASTON.DAT)")}),
    case_name());
// clang-format on

// Anything but a regular file where the board has one of its files: a FIFO
// (a plain open would wait for a writer for ever, holding the lock), a
// directory, a device reached through a link, a socket. Each is refused at
// once with the file's own message and a reason naming the file and what it
// is; the runs go under `timeout` so that one that blocks fails instead of
// hanging the suite.
struct odd_kind {
  const char* name;
  const char* reason;
  std::function<void(const std::string&)> make;
  const char* link_to = nullptr;  // what it leads to, when it is a link
};

const std::vector<odd_kind> odd_kinds{
    {"a FIFO", "Is a named pipe (FIFO), not a regular file",
     [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
    {"a directory", "Is a directory", [](const std::string& p) { fs::create_directory(p); }},
    {"a link to dev null", "Is a character device, not a regular file",
     [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "/dev/null"},
    {"a socket", "Is a socket, not a regular file",
     [](const std::string& p) {
       const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
       ASSERT_GE(s, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       ASSERT_LT(p.size(), sizeof addr.sun_path);
       p.copy(addr.sun_path, p.size());
       ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
       ::close(s);
     }},
};

// How a file takes a link in its place: Telegard's files are read through
// one, the screen is followed to where the link leads (and said to be
// there), and Quendrix's own files refuse one.
enum class takes_links { followed, followed_and_named, refused };

struct odd_file {
  const char* name;
  const char* file;  // under the board
  std::vector<std::string> args;
  std::string out;
  std::string dos_name;
  takes_links links = takes_links::followed;
};

const std::vector<odd_file> odd_files{
    {"STATUS.DAT", "STATUS.DAT", {"LOGON1.ANS"}, expected::could_not_open_status(), "STATUS.DAT"},
    {"QUENDRIX.DAT",
     "GFILES/QUENDRIX.DAT",
     {"LOGON1.ANS"},
     expected::could_not_open_tally(),
     "GFILES\\QUENDRIX.DAT",
     takes_links::refused},
    {"QUENDRIX.DAT in a reset",
     "GFILES/QUENDRIX.DAT",
     {"LOGON1.ANS", "RESET"},
     expected::could_not_open_tally(),
     "GFILES\\QUENDRIX.DAT",
     takes_links::refused},
    {"the screen",
     "AFILES/LOGON1.ANS",
     {"LOGON1.ANS"},
     expected::could_not_open_screen(),
     "AFILES\\LOGON1.ANS",
     takes_links::followed_and_named},
    {"the screen in a reset",
     "AFILES/LOGON1.ANS",
     {"LOGON1.ANS", "RESET"},
     expected::cannot_open_output(),
     "AFILES\\LOGON1.ANS",
     takes_links::followed_and_named},
    {"SYSOP.LOG", "LOGS/SYSOP.LOG", {"LOGON1.ANS"}, expected::could_not_open_log(), "LOGS\\SYSOP.LOG"},
    {"LASTON.DAT", "GFILES/LASTON.DAT", {"LOGON1.ANS"}, expected::could_not_open_laston(), "GFILES\\LASTON.DAT"},
};

struct not_regular {
  std::string what;
  odd_file file;
  odd_kind kind;
};

std::vector<not_regular> every_odd_file() {
  std::vector<not_regular> cases;
  for (const odd_file& f : odd_files)
    for (const odd_kind& k : odd_kinds) cases.push_back({f.name + std::string(" as ") + k.name, f, k});
  return cases;
}

class NotARegularFile : public ::testing::TestWithParam<not_regular> {};

TEST_P(NotARegularFile, IsRefusedAtOnce) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "FIFOs, sockets and links to /dev/null are POSIX files";
  const not_regular& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  fs::remove(b.path(c.file.file));
  c.kind.make(b.path(c.file.file));
  const auto before = snapshot(b);
  run_options o;
  o.prefix = {"timeout", "10"};
  const run_result r = b.run(c.file.args, o);
  EXPECT_EQ(r.exit_code, 1) << "124 means it blocked";
  EXPECT_EQ(r.out, c.file.out);
  const bool a_link = c.kind.link_to != nullptr;
  // STATUS.DAT is named with the board's directory it was looked for in.
  const std::string in_the_board =
      std::string(c.file.file) == "STATUS.DAT" ? b.status_named() : std::string(c.file.file);
  const std::string host = a_link && c.file.links == takes_links::followed_and_named ? c.kind.link_to : in_the_board;
  const std::string dos = c.file.dos_name;
  const std::string named = dos == host ? dos : dos + " (host path " + host + ")";
  const std::string reason =
      a_link && c.file.links == takes_links::refused ? "Is a symbolic link, not a regular file" : c.kind.reason;
  EXPECT_EQ(r.err, expected::said_line("cannot open " + named + ": " + reason));
  EXPECT_EQ(snapshot(b), before);
}

INSTANTIATE_TEST_SUITE_P(Files, NotARegularFile, ::testing::ValuesIn(every_odd_file()), case_name());

// Only a screen's end is ever read whole: a screen of 3 GiB under a memory
// limit of 1 GiB is read and judged (this one is all zeros, so not a callers
// screen) with memory to spare, where reading it whole ran out.
TEST_F(Faults, AHugeScreenNeedsNoMoreMemoryThanASmallOne) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "prlimit's memory limit would bind wine";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
#endif
  const std::string screen = b.screen_path();
  fs::resize_file(screen, 3ULL << 30);  // sparse: no disk is used
  const std::string tally_before = b.tally();
  run_options o;
  o.prefix = {"prlimit", "--as=" + std::to_string(1ULL << 30)};
  const run_result r = b.run({"LOGON1.ANS"}, o);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::not_a_callers_screen());
  EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err;
  EXPECT_EQ(b.tally(), tally_before);
  EXPECT_EQ(fs::file_size(screen), 3ULL << 30);
  std::set<std::string> in_afiles;
  for (const auto& e : fs::directory_iterator(b.afiles())) in_afiles.insert(e.path().filename().string());
  EXPECT_EQ(in_afiles, (std::set<std::string>{"LOGON1.ANS", "LOGON1.MSG"})) << "a temporary file was left behind";
}

// A run by another user than the screen's owner: the new screen would be
// the runner's and the node that owned it could no longer write it. The run
// writes nothing and says whose the screen is.
TEST_F(Faults, AScreenOfAnotherOwnerKeepsItsOwnerOrIsNotWritten) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "Windows files have no POSIX owner and group";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the screen another owner";
  let_nobody_in(b);
  const std::string screen = b.screen_path();
  ASSERT_EQ(::chown(screen.c_str(), 1234, 1234), 0);
  ASSERT_EQ(::chmod(screen.c_str(), 0666), 0);
  const auto before = snapshot(b);
  const run_result r = run_as_nobody(b, {"LOGON1.ANS"});
  EXPECT_EQ(r.out, expected::could_not_write_screen());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "quendrix: cannot write AFILES\\LOGON1.ANS (host path AFILES/LOGON1.ANS): the new file cannot be given the "
            "old one's owner (uid 1234, "
            "gid 1234): Operation not permitted; run Quendrix as that user or as root\n");
  EXPECT_EQ(snapshot(b), before);
  struct stat st {};
  ASSERT_EQ(::stat(screen.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234U);
  EXPECT_EQ(st.st_gid, 1234U);
}

// Root gives the new screen the old one's owner and group.
TEST_F(Faults, ANewScreenKeepsTheOldOwner) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "Windows files have no POSIX owner and group";
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the screen another owner";
  const std::string screen = b.screen_path();
  ASSERT_EQ(::chown(screen.c_str(), 1234, 4321), 0);
  ASSERT_EQ(b.normal().exit_code, 0);
  struct stat st {};
  ASSERT_EQ(::stat(screen.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234U);
  EXPECT_EQ(st.st_gid, 4321U);
  EXPECT_EQ(static_cast<std::size_t>(st.st_size), expected::screen_size(1));
}

}  // namespace
}  // namespace quendrix::testing
