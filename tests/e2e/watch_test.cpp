// quendrix --watch end to end, without an emulator: requests written into a
// board's directory as a DOS batch line writes them, answered by the real
// program. Each answer is checked against a twin board on which the same
// run was made from the command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Both the reset helper and the first case of RunnerRuns use this list, so the reset request and
// its twin on the command line name the same screen.
const std::vector<std::string> reset_args{"CALLERS.ANS", "RESET"};

// The board's own files: everything but the runner's requests and outcomes.
std::map<std::string, std::string> board_files(const board& b) {
  // Names map to file contents, so comparing two of these maps shows files that were added,
  // removed or changed.
  auto files = tree_bytes(b.root());
  // The length test comes first because size() - 4 is unsigned and would wrap for a shorter name;
  // a name of four characters or fewer gets an empty extension and stays. The lower-case pair is
  // for node2.qrq. A .QRT temporary file is not dropped, so one left behind by a run shows up as a
  // difference.
  std::erase_if(files, [](const auto& f) {
    const std::string ext = f.first.size() > 4 ? f.first.substr(f.first.size() - 4) : "";
    return ext == ".QRQ" || ext == ".QRS" || ext == ".qrq" || ext == ".qrs";
  });
  return files;
}

// Waits for the request to go; its outcome is there by then.
std::string outcome_of(const board& b, const std::string& request, const std::string& outcome) {
  // The two answers in parentheses cannot be mistaken for an outcome, which starts with an exit
  // code. A failed comparison therefore tells a runner that did not react from one that removed
  // the request without writing its outcome.
  if (!eventually([&] { return !file_exists(b.path(request)); })) return "(the request was not answered)";
  return file_exists(b.path(outcome)) ? read_bytes(b.path(outcome)) : "(no outcome)";
}

void drive_c_paths(board& b) {
  b.status.gfilepath = pascal("C:\\GFILES\\", 80);
  b.status.afilepath = pascal("C:\\AFILES\\", 80);
  b.status.trappath = pascal("C:\\LOGS\\", 80);
  b.save_status();
}

struct run_case {
  std::string what;
  std::function<void(board&, const run_options&)> before;  // done on both boards
  std::string request_name;
  std::string text;
  std::vector<std::string> args;  // the same run on the command line
  bool drive_c = false;
};

class RunnerRuns : public ::testing::TestWithParam<run_case> {};

// GoogleTest finds this overload by the argument's namespace, so it has to stay in the one that
// holds run_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const run_case& c, std::ostream* os) { *os << c.what; }

// The direct run on the twin supplies the expected outcome and the expected log line; the twin's
// files afterwards are the expected state of the watched board. Both boards must go through
// identical steps before that, or the last comparison fails for reasons that have nothing to do
// with the runner.
TEST_P(RunnerRuns, AsTheCommandLineDoes) {
  const run_case& c = GetParam();
  board watched;
  board twin;
  if (c.drive_c) {
    drive_c_paths(watched);
    drive_c_paths(twin);
  }
  // The root is taken from the board passed in, so the watched board and the twin each get their
  // own directory as drive C.
  const auto env = [&c](const board& b) {
    return c.drive_c ? std::map<std::string, std::string>{{"QUENDRIX_DRIVE_C", b.root()}}
                     : std::map<std::string, std::string>{};
  };
  const auto options = [&](const board& b) {
    run_options o;
    o.env = env(b);
    return o;
  };
  // The preparation gets the same options as the run, because a_call and reset start the program
  // themselves and on a drive C board need the variable too.
  if (c.before) {
    c.before(watched, options(watched));
    c.before(twin, options(twin));
  }

  const run_result direct = twin.run(c.args, options(twin));
  runner_process runner(watched.root(), env(watched));
  // The first log line is the runner's own start message. Waiting for it makes sure that the
  // request reaches a runner already watching, not one that finds it at start.
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  write_bytes(watched.path(c.request_name), c.text);
  // The last letter of the request's name gives way to S in the same case: NODE1.QRQ is answered
  // in NODE1.QRS, node2.qrq in node2.qrs.
  const std::string outcome_file =
      c.request_name.substr(0, c.request_name.size() - 1) + (c.request_name.back() == 'q' ? "s" : "S");
  EXPECT_EQ(outcome_of(watched, c.request_name, outcome_file), expected_outcome(direct));
  // The outcome can be read before the log line has arrived, so the line is waited for separately.
  // It has index 1, after the start message.
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], expected_log(c.request_name, direct));
  EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "");

  runner.signal(SIGTERM);
  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, 0) << runner.log();
}

// ASSERT_EQ needs a function that returns void. A failure here ends this helper and marks the test
// as failed, but the caller goes on.
void reset(board& b, const run_options& options = {}) { ASSERT_EQ(b.run(reset_args, options).exit_code, 0); }

// A caller with posts and downloads who hung up.
void a_call(board& b, const run_options& options = {}) {
  // The reset must come before the changes below: a run credits the caller with the difference
  // since the last run, here 2 posts, 3 downloads and 420 K. Counters set before the reset would
  // be part of its starting point and the row would show none of them.
  reset(b, options);
  b.logon("Dark Rider", 17);
  b.status.pubpost = 2;
  b.status.downloads = 3;
  b.status.dk = 420;
  b.save_status();
  // Written after the logon so that it falls within this caller's call; it is what produces the
  // bell and the words "hung up" in after_a_call.
  b.log(hung_up_line);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Requests, RunnerRuns,
    ::testing::Values(
        run_case{"a reset", nullptr, "NODE1.QRQ", "CALLERS.ANS RESET\r\n", reset_args},
        run_case{"a caller who hung up", a_call, "NODE1.QRQ", "CALLERS.ANS\r\n", {"CALLERS.ANS"}},
        run_case{"no logon since the last run", reset, "NODE1.QRQ", "CALLERS.ANS\r\n", {"CALLERS.ANS"}},
        run_case{"a local run whose name is the rest of the line",
                 a_call,
                 "NODE1.QRQ",
                 "CALLERS.ANS LOCAL 1 The SysOp\r\n",
                 {"CALLERS.ANS", "LOCAL", "1", "The SysOp"}},
        run_case{"a run before the first reset", nullptr, "NODE1.QRQ", "CALLERS.ANS\r\n", {"CALLERS.ANS"}},
        run_case{"a second argument the program refuses",
                 reset,
                 "NODE1.QRQ",
                 "CALLERS.ANS Reset\r\n",
                 {"CALLERS.ANS", "Reset"}},
        run_case{"a request without its line end", a_call, "NODE1.QRQ", "CALLERS.ANS", {"CALLERS.ANS"}},
        run_case{"a request in lower case", a_call, "node2.qrq", "CALLERS.ANS\r\n", {"CALLERS.ANS"}},
        run_case{"a board whose paths name drive C", a_call, "NODE1.QRQ", "CALLERS.ANS\r\n", {"CALLERS.ANS"}, true},
        run_case{"a board whose STATUS.DAT is in small letters",
                 [](board& b, const run_options& o) {
                   // The rename comes last because a_call saves STATUS.DAT and runs the program
                   // while the file still has its usual name.
                   a_call(b, o);
                   fs::rename(b.status_path(), b.path("status.dat"));
                 },
                 "NODE1.QRQ", "CALLERS.ANS\r\n", {"CALLERS.ANS"}}),
    case_name());
// clang-format on

// A request is answered only once it is whole: the first half of a name is
// not taken for a screen of its own.
TEST(Runner, ARequestWrittenInTwoStepsIsAnsweredWhole) {
  board watched;
  board twin;
  a_call(watched);
  a_call(twin);
  const run_result direct = twin.run({"CALLERS.ANS"});
  runner_process runner(watched.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  // This half could pass for a finished request, since one without a line end is accepted too. A
  // runner that took it during the pause would run for a screen called CALLERS, and both the
  // outcome and the board's files would differ from the twin's.
  write_bytes(watched.path("NODE1.QRQ"), "CALLERS");
  std::this_thread::sleep_for(100ms);
  append_bytes(watched.path("NODE1.QRQ"), ".ANS\r\n");
  EXPECT_EQ(outcome_of(watched, "NODE1.QRQ", "NODE1.QRS"), expected_outcome(direct));
  EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "");
}

// Requests that are refused: an outcome says why, the runner logs it, and
// no file of the board changes.
struct bad_case {
  // make gets the path of the request rather than its bytes, because some cases put a directory, a
  // pipe or a link there. reason is the bare text that follows "Bad request: " in the outcome and
  // "bad request: " in the log.
  std::string what;
  std::function<void(const std::string& path)> make;
  std::string reason;
};

// The bytes come as a std::string so that a NUL survives. That case gives its length by hand: 11
// for CALLERS.ANS, 1 for the NUL, 5 for RESET and 2 for the line end make 19, and the NUL sits at
// offset 11.
void text(const std::string& path, const std::string& bytes) { write_bytes(path, bytes); }

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.what; }

// What the program prints for a run after a_call: a bell for the hang-up,
// then the closing sweep's two line breaks; then what it did.
const std::string after_a_call =
    "0\r\n\a\r\n\r\n" + expected::said(expected::added_caller(17, "Dark Rider", "call 1, hung up")) + "\r\n";

class BadRequests : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadRequests, AreAnsweredWithTheReasonAndChangeNothing) {
  const bad_case& c = GetParam();
  // The cases are picked by their text, so these strings must match the table below exactly; a
  // case renamed there alone would no longer be skipped.
  if (testing_windows_program() &&
      (std::string(c.what) == "a named pipe" || std::string(c.what) == "a dangling symbolic link" ||
       std::string(c.what) == "a link to a file" || std::string(c.what) == "another name of a file"))
    GTEST_SKIP() << needs_posix_program << "FIFOs and symbolic links are POSIX files";
  board b;
  a_call(b);
  // Taken after a_call and before the runner starts, so it holds a call that no run has processed
  // yet. The refused request must leave it that way.
  const auto before = board_files(b);
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  c.make(b.path("NODE1.QRQ"));
  // The first line of an outcome is the exit code, 2 for a refusal. outcome_of also waits for the
  // request to go, so this checks its removal as well, even where it is a directory or a pipe.
  EXPECT_EQ(outcome_of(b, "NODE1.QRQ", "NODE1.QRS"), "2\r\nBad request: " + c.reason + "\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], "NODE1.QRQ: bad request: " + c.reason);
  EXPECT_EQ(files_that_differ(board_files(b), before), "");

  // The runner goes on: the next request is a run.
  write_bytes(b.path("NODE2.QRQ"), "CALLERS.ANS\r\n");
  // This holds only if the refusal used up nothing: the waiting call must still be found as call
  // 1, with its hang-up.
  EXPECT_EQ(outcome_of(b, "NODE2.QRQ", "NODE2.QRS"), after_a_call);
  // The counterpart of the check above: a real run does change the files, which shows that the
  // comparison is able to notice a change.
  EXPECT_NE(files_that_differ(board_files(b), before), "");
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Requests, BadRequests,
    ::testing::Values(
        bad_case{"an empty file", [](const std::string& p) { text(p, ""); }, "empty"},
        bad_case{"only a line end", [](const std::string& p) { text(p, "\r\n"); }, "empty"},
        bad_case{"over 1 KiB", [](const std::string& p) { text(p, "CALLERS.ANS " + std::string(1100, 'x') + "\r\n"); },
                 "longer than 1024 bytes"},
        bad_case{"five arguments", [](const std::string& p) { text(p, "CALLERS.ANS RESET 1 2 3\r\n"); },
                 "more than four arguments"},
        bad_case{"a drive", [](const std::string& p) { text(p, "C:CALLERS.ANS RESET\r\n"); },
                 "the screen's name C:CALLERS.ANS names a drive"},
        bad_case{"a DOS path", [](const std::string& p) { text(p, "..\\STATUS.DAT RESET\r\n"); },
                 "the screen's name ..\\STATUS.DAT names a directory"},
        bad_case{"a host path", [](const std::string& p) { text(p, "../../STATUS.DAT RESET\r\n"); },
                 "the screen's name ../../STATUS.DAT names a directory"},
        bad_case{"the parent directory", [](const std::string& p) { text(p, ".. RESET\r\n"); },
                 "the screen's name .. is not a plain file name"},
        bad_case{"a NUL byte", [](const std::string& p) { text(p, std::string("CALLERS.ANS\0RESET\r\n", 19)); },
                 "byte 0x00 at offset 11 is not text"},
        bad_case{"binary bytes", [](const std::string& p) { text(p, "\x01\x02\x03\xff\r\n"); },
                 "byte 0x01 at offset 0 is not text"},
        bad_case{"two lines", [](const std::string& p) { text(p, "CALLERS.ANS\r\nCALLERS.ANS RESET\r\n"); },
                 "more than one line"},
        bad_case{"an empty directory", [](const std::string& p) { ::mkdir(p.c_str(), 0777); }, "it is a directory"},
        bad_case{"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0666); }, "it is not a plain file"},
        // A link is never followed, wherever it leads: a runner started as
        // root would otherwise quote a file its user may not read.
        bad_case{"a dangling symbolic link", [](const std::string& p) { ::symlink("nowhere/NODE1.TXT", p.c_str()); },
                 "it is not a plain file"},
        bad_case{"a link to a file", [](const std::string& p) { ::symlink("STATUS.DAT", p.c_str()); },
                 "it is not a plain file"},
        bad_case{"another name of a file", [](const std::string& p) {
                   ::link((fs::path(p).parent_path() / "STATUS.DAT").c_str(), p.c_str());
                 },
                 "it is not a plain file: it has other names (hard links)"}),
    case_name());
// clang-format on

// A request that cannot be removed is answered once, not again and again.
TEST(Runner, ARequestThatCannotBeRemovedIsAnsweredOnce) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "the system's words for a directory it cannot remove differ";
  board b;
  a_call(b);
  ::mkdir(b.path("NODE1.QRQ").c_str(), 0777);
  // A file inside keeps the directory from being removed, whereas the empty directory among the
  // cases above can be.
  write_bytes(b.path("NODE1.QRQ/INSIDE.TXT"), "x");
  runner_process runner(b.root());
  // outcome_of is no use here because it waits for the request to go, and this one stays. The
  // second log line shows that it has been dealt with.
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1],
            "NODE1.QRQ: bad request: it is a directory; the request could not be removed (Directory not empty); "
            "it is not answered again until it changes");
  // The failed removal is told in the log alone; the outcome reads as it does for a directory that
  // could be removed.
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), "2\r\nBad request: it is a directory\r\n");
  write_bytes(b.path("NODE2.QRQ"), "CALLERS.ANS\r\n");
  EXPECT_EQ(outcome_of(b, "NODE2.QRQ", "NODE2.QRS"), after_a_call);
  ASSERT_TRUE(runner.wait_for_log_lines(3));
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
  const auto lines = runner.log_lines();
  // The four lines are the start message, the refusal, the run for NODE2.QRQ and "stopped". A
  // second answer to NODE1.QRQ would add a line and fail here.
  ASSERT_EQ(lines.size(), 4U) << runner.log();
  EXPECT_EQ(lines[2].substr(0, 11), "NODE2.QRQ: ");
  EXPECT_EQ(lines[3], "stopped");
}

// Run as a user who may not read the request (the runner's own account
// under systemd may differ from the emulator's). Root reads any file: a
// test run as root runs the runner as nobody; any other user may not read
// a file of theirs without the permission.
TEST(Runner, ARequestItMayNotReadIsAnsweredAndRemoved) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "setpriv runs the runner as nobody";
  board b;
  a_call(b);
  const auto before = board_files(b);
  std::vector<std::string> as_another;
  if (::geteuid() == 0) {
    // The board is the runner's account's; the request alone is not.
    for (const auto& e : fs::recursive_directory_iterator(b.root()))
      ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0);
    // The iterator above visits what is inside the root but not the root itself. The runner needs
    // write permission on that directory, since creating the outcome and removing the request
    // depend on it and not on the request's own mode.
    ASSERT_EQ(::chown(b.root().c_str(), 65534, 65534), 0);
    as_another = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  // Written after the change of owner, so under root it still belongs to root. For any other user
  // the list in as_another stays empty and the mode of 0 set next is enough to deny reading.
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ::chmod(b.path("NODE1.QRQ").c_str(), 0);
  runner_process runner(b.root(), {}, {"--watch"}, as_another);
  EXPECT_EQ(outcome_of(b, "NODE1.QRQ", "NODE1.QRS"), "2\r\nBad request: it cannot be read: Permission denied\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], "NODE1.QRQ: bad request: it cannot be read: Permission denied");
  EXPECT_EQ(files_that_differ(board_files(b), before), "");
}

// Requests waiting when the runner starts are answered first, oldest first.
TEST(Runner, RequestsWaitingAtStartAreAnsweredOldestFirst) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "its message names the directory by its POSIX path";
  board watched;
  board twin;
  a_call(watched);
  a_call(twin);
  // The names are deliberately out of alphabetical order, so answering by name would fail. The
  // order also shows in the results: the reset in the middle leaves the last run with no new logon
  // to find.
  const std::vector<std::pair<std::string, std::vector<std::string>>> in_order{
      {"NODE3.QRQ", {"CALLERS.ANS", "LOCAL", "1", "The SysOp"}},
      {"NODE1.QRQ", {"CALLERS.ANS", "RESET"}},
      {"NODE2.QRQ", {"CALLERS.ANS"}},
  };
  const auto now = fs::file_time_type::clock::now();
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < in_order.size(); ++i) {
    const auto& [name, args] = in_order[i];
    std::string line;
    for (const std::string& a : args) line += (line.empty() ? "" : " ") + a;
    write_bytes(watched.path(name), line + "\r\n");
    // Set after the write, which would itself renew the time. The three files end up 600, 599 and
    // 598 seconds old, a whole second apart so that coarse file times still keep them in order.
    fs::last_write_time(watched.path(name), now - std::chrono::minutes(10) + std::chrono::seconds(i));
    // The twin makes its runs in the same order, so each expected line comes from a board in the
    // state that the previous run left.
    expected.push_back(expected_log(name, twin.run(args)));
  }
  expected.insert(expected.begin(), "watching " + fs::canonical(watched.root()).string() + " for requests (*.QRQ)");
  runner_process runner(watched.root());
  ASSERT_TRUE(runner.wait_for_log_lines(4)) << runner.log();
  EXPECT_EQ(runner.log_lines(), expected);
  EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "");
}

// Holds QUENDRIX.DAT's lock as another node's run would, so that a run of
// the runner is sure to be in hand while the test sends its signal.
class tally_held {
 public:
  // O_CLOEXEC keeps the descriptor out of programs the test starts. A runner that inherited it
  // would appear to has_open to have the tally open before it had begun a run.
  explicit tally_held(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock whole {};
    // The start and length stay zero from the initialiser, and a length of 0 reaches to the end of
    // the file, however long it grows.
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd_, F_SETLK, &whole);
  }
  ~tally_held() { release(); }
  // Closing the descriptor gives up the lock, and a second call does nothing because fd_ is then
  // -1. POSIX drops a process's record locks when it closes any descriptor of the file, so the
  // test must not read QUENDRIX.DAT, by board_files for instance, while the lock should hold.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Looks through the links in /proc/<pid>/fd, which give resolved paths, so path must be canonical.
// A process that has ended gives an empty listing and false; a descriptor closed between listing
// and reading is passed over through the error code.
bool has_open(int pid, const std::string& path) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code gone;
    if (fs::read_symlink(fd.path(), gone) == fs::path(path)) return true;
  }
  return false;
}

struct stop_case {
  std::string what;
  int sig;
};

class RunnerStops : public ::testing::TestWithParam<stop_case> {};

TEST_P(RunnerStops, AfterTheRunInHand) {
  if (testing_windows_program() && GetParam().sig != SIGINT)
    GTEST_SKIP() << needs_posix_program << "wine turns SIGINT alone into a console event";
  board watched;
  board twin;
  a_call(watched);
  a_call(twin);
  // One run on the twin, though two requests are written below: the boards match at the end only
  // if the second has been left alone.
  const run_result direct = twin.run({"CALLERS.ANS"});
  tally_held lock(watched.path("GFILES/QUENDRIX.DAT"));
  runner_process runner(watched.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  write_bytes(watched.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  const std::string tally = fs::canonical(watched.path("GFILES/QUENDRIX.DAT")).string();
  // From here the run is in hand: the runner has the tally open but cannot get past the lock. A
  // signal sent earlier might find it idle, and the test would prove nothing about finishing a
  // run.
  ASSERT_TRUE(eventually([&] { return has_open(runner.pid(), tally); }));
  // A second node's request comes while the first is in hand.
  write_bytes(watched.path("NODE2.QRQ"), "CALLERS.ANS\r\n");
  runner.signal(GetParam().sig);
  // Gives the signal time to arrive while the run is still held up; the lock is released only
  // after that.
  std::this_thread::sleep_for(50ms);
  lock.release();

  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, 0) << runner.log();
  // Together with the exit code this shows that the runner ended by itself and was not killed by
  // the signal.
  EXPECT_EQ(end.signal, 0);
  ASSERT_TRUE(file_exists(watched.path("NODE1.QRS"))) << runner.log();
  EXPECT_EQ(read_bytes(watched.path("NODE1.QRS")), expected_outcome(direct));
  EXPECT_FALSE(file_exists(watched.path("NODE1.QRQ")));
  EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "");
  // The next is left for the next start.
  EXPECT_TRUE(file_exists(watched.path("NODE2.QRQ")));
  EXPECT_FALSE(file_exists(watched.path("NODE2.QRS")));
  const auto lines = runner.log_lines();
  ASSERT_EQ(lines.size(), 3U) << runner.log();
  EXPECT_EQ(lines[1], expected_log("NODE1.QRQ", direct));
  EXPECT_EQ(lines[2], "stopped");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, RunnerStops,
                         ::testing::Values(stop_case{"SIGTERM", SIGTERM}, stop_case{"SIGINT", SIGINT},
                                           stop_case{"SIGHUP", SIGHUP}),
                         case_name());
// clang-format on

TEST(Runner, StopsAtOnceWhenIdle) {
  board b;
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  runner.signal(SIGTERM);
  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(runner.log_lines().back(), "stopped");
}

// prepare may be null and otherwise alters files on disk, as it gets a const board. args is the
// whole command line, --watch included. Each DIR in message is replaced by the board's canonical
// directory before the comparison.
struct refusal_case {
  std::string what;
  std::function<void(const board&)> prepare;
  std::vector<std::string> args;
  int exit_code;
  std::string message;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.what; }

class RunnerRefuses : public ::testing::TestWithParam<refusal_case> {};

TEST_P(RunnerRefuses, ToStart) {
  const refusal_case& c = GetParam();
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "its message names the directory by its POSIX path";
  board b;
  if (c.prepare) c.prepare(b);
  std::string message = c.message;
  const std::string dir = fs::canonical(b.root()).string();
  // The search goes on behind the inserted path, not at its start. If the directory's own name
  // contained DIR, starting over there would replace it again without end.
  for (auto at = message.find("DIR"); at != std::string::npos; at = message.find("DIR", at + dir.size()))
    message.replace(at, 3, dir);
  runner_process runner(b.root(), {}, c.args);
  // No signal is sent: the program has to end on its own, and what it logged must be the one
  // message and nothing more.
  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, c.exit_code);
  EXPECT_EQ(runner.log(), "quendrix: " + message + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Starts, RunnerRefuses,
    ::testing::Values(refusal_case{"without STATUS.DAT",
                                   [](const board& b) { fs::remove(b.status_path()); },
                                   {"--watch"},
                                   1,
                                   "no STATUS.DAT in DIR; start quendrix --watch in the board's main directory, "
                                   "the one that holds STATUS.DAT"},
                      // Read as a run reads it: again and again while it
                                      // is short, then as good as none.
                                      refusal_case{"with a STATUS.DAT that stays shorter than its record",
                                   [](const board& b) { write_bytes(b.status_path(), std::string(100, '\0')); },
                                   {"--watch"},
                                   1,
                                   "not started in DIR: cannot use STATUS.DAT (host path DIR/STATUS.DAT): it holds 100 bytes, less than the "
                                   "5666 of its record, after 6 reads over 1.55 seconds (is Telegard writing it?)"},
                      refusal_case{"with other arguments",
                                   nullptr,
                                   {"--watch", "CALLERS.ANS"},
                                   2,
                                   "--watch takes no other arguments; start it in the board's main directory"}),
    case_name());
// clang-format on

TEST(Runner, ASecondRunnerInTheSameDirectoryIsRefused) {
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "its message names the directory by its POSIX path";
  board b;
  runner_process first(b.root());
  // The first runner must be watching before the second starts, or either of them could be the one
  // refused.
  ASSERT_TRUE(first.wait_for_log_lines(1));
  runner_process second(b.root());
  const process_end end = second.wait();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(second.log(), "quendrix: cannot watch " + fs::canonical(b.root()).string() +
                              ": another quendrix --watch answers requests here\n");
}

// A runner killed while writing an outcome may leave its temporary file;
// the next start removes it, and nothing else.
TEST(Runner, RemovesATemporaryOutcomeLeftBehind) {
  board b;
  write_bytes(b.path("NODE1.QRT"), "0\r\n");
  // A temporary file of another kind and, below, a finished outcome without a request: both must
  // survive the cleaning at start.
  write_bytes(b.path("QDX00001.TMP"), "not the runner's");
  write_bytes(b.path("NODE2.QRS"), "0\r\n");
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(2));
  // The removal is logged ahead of the start message, so it has index 0 here.
  EXPECT_EQ(runner.log_lines()[0], "removed NODE1.QRT, left by a runner that was stopped while writing an outcome");
  EXPECT_FALSE(file_exists(b.path("NODE1.QRT")));
  EXPECT_TRUE(file_exists(b.path("QDX00001.TMP")));
  EXPECT_TRUE(file_exists(b.path("NODE2.QRS")));
}

}  // namespace
}  // namespace quendrix::testing
