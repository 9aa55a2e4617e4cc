// The runner over a board's life: started where a drive is not mapped or a
// directory is not there yet, started as root on a board a user owns, with a
// backlog of requests, names it cannot answer, an answer it cannot write at
// once, and the board's directory replaced under it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "e2e/runner_process.h"
#include "support/background_loop.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/files.h"
#include "support/owners.h"
#include "support/syscall_steps.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A reset's answer: its exit code, the closing sweep's line breaks, and
// what it did.
const std::string after_a_reset = "0\r\n\r\n\r\nquendrix: reset: started a new screen\r\n";
// The first reset's, which made CALLERS.ANS in the host's directory `afiles`.
std::string after_a_first_reset(const std::string& afiles) {
  return "0\r\n\r\n\r\n" + expected::said(expected::reset_made("AFILES\\CALLERS.ANS", afiles + "/CALLERS.ANS")) +
         "\r\n";
}

unsigned owner_uid(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_uid;
}

std::string watching(const board& b) {
  return "watching " + fs::canonical(b.root()).string() + " for requests (*.QRQ)";
}

// The process's user numbers as the kernel tells them: real, effective,
// saved and the file system's.
std::string uids_of(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Uid:", 0) == 0) return line;
  return "(no such process)";
}

// Whether the runner has ended (refused to start, say); it is left to be
// waited for.
bool has_ended(const runner_process& runner) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(runner.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == runner.pid();
}

// Whether the runner has said it watches for requests.
bool is_watching(const runner_process& runner) {
  for (const std::string& line : runner.log_lines())
    if (line.rfind("watching ", 0) == 0) return true;
  return false;
}

std::string all_four(unsigned uid) {
  const std::string n = std::to_string(uid);
  return "Uid:\t" + n + "\t" + n + "\t" + n + "\t" + n;
}

// Started as root on a board its owner keeps, the runner becomes that owner
// before it reads a request: what its runs make belongs to the board's
// owner, and nothing it does has more rights than theirs.
TEST(RunnerAsRoot, TakesOnTheBoardOwnersAccount) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  give_tree_to(b.root(), 65534);
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[0], "running as nobody (uid 65534, gid 65534), the owner of STATUS.DAT");
  EXPECT_EQ(runner.log_lines()[1], watching(b));
  EXPECT_EQ(uids_of(runner.pid()), all_four(nobody));

  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); }));
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), after_a_first_reset("AFILES"));
  EXPECT_EQ(owner_uid(b.path("NODE1.QRS")), 65534U);
  EXPECT_EQ(owner_uid(b.path("AFILES/CALLERS.ANS")), 65534U);
  EXPECT_EQ(owner_uid(b.tally_path()), 65534U);
}

// The account the runner takes on is the board's, whatever STATUS.DAT's
// name leads to: the board's owner, who may replace STATUS.DAT with a link
// to any file (here an empty one root owns, as /var/log/faillog is), keeps
// no runner root. Put back once it runs, STATUS.DAT names the board again,
// and what the runner does for it is still done as the board's owner.
TEST(RunnerAsRoot, BecomesTheBoardsOwnerWhereverSTATUSDATLeads) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  give_tree_to(b.root(), 65534);
  temp_dir outside;
  const std::string roots = outside / "empty";
  write_bytes(roots, "");
  fs::rename(b.status_path(), b.path("STATUS.OLD"));
  fs::create_symlink(roots, b.status_path());
  ASSERT_EQ(::lchown(b.status_path().c_str(), 65534, 65534), 0);

  runner_process runner(b.root());
  const auto ended = [&runner] { return has_ended(runner); };
  ASSERT_TRUE(eventually([&] { return is_watching(runner) || ended(); })) << runner.log();
  // Refusing to start is as good; answering as root is not.
  if (ended()) return;
  fs::rename(b.path("STATUS.OLD"), b.status_path());
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_EQ(::lchown(b.path("NODE1.QRQ").c_str(), 65534, 65534), 0);
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); })) << runner.log();
  EXPECT_EQ(owner_uid(b.path("NODE1.QRS")), 65534U) << runner.log();
  EXPECT_EQ(owner_uid(b.tally_path()), 65534U) << runner.log();
  EXPECT_EQ(owner_uid(b.path("AFILES/CALLERS.ANS")), 65534U) << runner.log();
}

// The ways a board's owner could keep a runner that root starts root, and
// an owner without an account: a STATUS.DAT in another case than the owner
// check looked for, a link root made to the owner's own file, and a board
// whose owner has no entry in /etc/passwd. The runner takes on the owner of
// the file it reads before it answers, and all it makes is theirs.
struct runner_owner_case {
  const char* what;
  bool without_an_account;                  // else the board is nobody's
  std::function<void(const board&)> plant;  // as root, once the board is the owner's
};

void PrintTo(const runner_owner_case& c, std::ostream* os) { *os << c.what; }

class RunnerAsRootOnAUsersBoard : public ::testing::TestWithParam<runner_owner_case> {};

TEST_P(RunnerAsRootOnAUsersBoard, AnswersAsTheOwnerOfTheFileItReads) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root, on a board another user owns";
  const runner_owner_case& c = GetParam();
  const unsigned owner = c.without_an_account ? uid_without_an_account() : nobody;
  const std::string id = std::to_string(owner);
  board b;
  give_tree_to(b.root(), owner);
  if (c.plant) c.plant(b);
  const std::vector<std::string> roots_before = not_owned_by(b.root(), owner);

  runner_process runner(b.root());
  std::vector<std::string> expected{"running as " + (c.without_an_account ? id : "nobody") + " (uid " + id + ", gid " +
                                    id + "), the owner of STATUS.DAT"};
  if (c.without_an_account)
    expected.push_back("uid " + id + " has no entry in /etc/passwd: the runner has gid " + id +
                       " alone, and no other groups");
  expected.push_back(watching(b));
  ASSERT_TRUE(runner.wait_for_log_lines(expected.size())) << runner.log();
  EXPECT_EQ(runner.log_lines(), expected);
  EXPECT_EQ(uids_of(runner.pid()), all_four(owner));
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); })) << runner.log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), after_a_first_reset("AFILES"));
  EXPECT_EQ(not_owned_by(b.root(), owner), roots_before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Status, RunnerAsRootOnAUsersBoard,
    ::testing::Values(
        runner_owner_case{"STATUS.DAT in small letters", false,
                          [](const board& b) { fs::rename(b.status_path(), b.path("status.dat")); }},
        runner_owner_case{"STATUS.DAT a link root made to the owner's file", false,
                          [](const board& b) {
                            fs::rename(b.status_path(), b.path("STATUS.TG"));
                            fs::create_symlink("STATUS.TG", b.status_path());
                          }},
        runner_owner_case{"a board whose owner has no account", true, nullptr}),
    case_name());
// clang-format on

// A screen of a user without an account on root's own board (files
// restored from another system): the runner, root's, looks at its owner
// at its start and answers as on any board.
TEST(RunnerAsRoot, StartsOverAScreenOfAUserWithoutAnAccount) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "giving a screen to a user without an account needs root";
  const unsigned them = uid_without_an_account();
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  ASSERT_EQ(::lchown(b.screen_path("CALLERS.ANS").c_str(), them, them), 0);
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  EXPECT_EQ(runner.log_lines(), std::vector<std::string>{watching(b)});
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); })) << runner.log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), after_a_reset);
  EXPECT_EQ(owner_uid(b.screen_path("CALLERS.ANS")), them);
}

// The board's owner renames STATUS.DAT away and back as fast as they can
// while root starts the runner, again and again. A runner that cannot tell
// whose STATUS.DAT it reads refuses to start; every one that starts answers
// as the board's owner.
TEST(RunnerAsRoot, StartedWhileSTATUSDATComesAndGoesNeverAnswersAsRoot) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root, on a board another user owns";
  board b;
  give_tree_to(b.root(), nobody);
  background_loop swapper([&] {
    std::error_code ignored;
    fs::rename(b.status_path(), b.path("STATUS.OLD"), ignored);
    fs::rename(b.path("STATUS.OLD"), b.status_path(), ignored);
  });
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  int starts = 0;
  int answering = 0;
  for (; starts < 40 && std::chrono::steady_clock::now() < give_up; ++starts) {
    runner_process runner(b.root());
    const auto ended = [&runner] { return has_ended(runner); };
    ASSERT_TRUE(eventually([&] { return is_watching(runner) || ended(); })) << runner.log();
    if (ended()) continue;
    ++answering;
    ASSERT_EQ(uids_of(runner.pid()), all_four(nobody)) << "start " << starts << ": " << runner.log();
  }
  swapper.stop();
  EXPECT_GT(swapper.turns(), starts) << "STATUS.DAT hardly moved";
  std::cout << "[ measured ] " << starts << " starts met " << swapper.turns() << " moves of STATUS.DAT and back; "
            << answering << " runners started\n";
}

// The nodes' Telegard writes STATUS.DAT, root's, through the board's group:
// its paths are theirs, and a runner that stayed root would answer every
// request where they lead. It refuses to start, and says why.
TEST(RunnerAsRoot, RefusesASTATUSDATOfRootsThatOthersMayWrite) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  give_tree_to(b.root(), nobody);
  ASSERT_EQ(::chown(b.status_path().c_str(), 0, nobody), 0);
  ASSERT_EQ(::chmod(b.status_path().c_str(), 0664), 0);
  runner_process runner(b.root());
  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(runner.log_lines(),
            std::vector<std::string>{"not started in " + fs::canonical(b.root()).string() +
                                     ": cannot open STATUS.DAT (host path " + fs::canonical(b.root()).string() +
                                     "/STATUS.DAT): belongs to root, yet others may write it (mode "
                                     "0664), so its paths may be theirs; a run as root reads it only when root "
                                     "alone may write it"});
}

// Files an earlier root run made would fail every call once the runner is
// the board's owner: it refuses to start, names each, and says how to mend
// it.
TEST(RunnerAsRoot, RefusesToStartWhereTheOwnerCouldNotWrite) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);  // as root: the tally and the screen are root's
  ::chmod(b.tally_path().c_str(), 0644);
  ::chmod(b.screen_path("CALLERS.ANS").c_str(), 0644);
  ASSERT_EQ(::lchown(b.root().c_str(), 65534, 65534), 0);
  for (const std::string& p : {b.status_path(), b.gfiles(), b.afiles(), b.logs(), b.log_path(), b.laston_path()})
    ASSERT_EQ(::lchown(p.c_str(), 65534, 65534), 0);
  runner_process runner(b.root());
  const process_end end = runner.wait();
  EXPECT_EQ(end.exit_code, 1);
  const std::string tally = fs::canonical(b.tally_path()).string();
  const std::string screen = fs::canonical(b.screen_path("CALLERS.ANS")).string();
  const std::vector<std::string> expected{
      "running as nobody (uid 65534, gid 65534), the owner of STATUS.DAT",
      "the tally " + tally + " cannot be written by nobody (uid 65534, gid 65534); mend it with: chown 65534:65534 '" +
          tally + "'",
      "the screen " + screen +
          " belongs to root (uid 0, gid 0), and a new screen could not be given that owner by nobody (uid 65534, gid "
          "65534); mend it with: chown 65534:65534 '" +
          screen + "'",
      "not started: every call would fail until that is mended"};
  EXPECT_EQ(runner.log_lines(), expected);
}

// Telegard's own display files for callers without ANSI (NAME.MSG) are
// none of Quendrix's, whoever owns them: the runner starts beside them. A
// screen's plain copy root's reset made takes the screen's owner at the
// next call, so it stops nothing either.
TEST(RunnerAsRoot, StartsBesideMsgFilesOfAnotherOwner) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);  // as root: the screen and its plain copy are root's
  give_tree_to(b.root(), 65534);
  ASSERT_EQ(::lchown(b.screen_path("CALLERS.MSG").c_str(), 0, 0), 0);
  write_bytes(b.screen_path("NEWUSER.MSG"), "Welcome, new user!\r\n");
  ::chmod(b.screen_path("NEWUSER.MSG").c_str(), 0644);
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], watching(b));
  b.logon("Dark Rider", 17);
  ASSERT_EQ(::lchown(b.log_path().c_str(), 65534, 65534), 0);
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); })) << runner.log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")).substr(0, 3), "0\r\n") << read_bytes(b.path("NODE1.QRS"));
  EXPECT_EQ(owner_uid(b.screen_path("CALLERS.MSG")), 65534U);
  EXPECT_EQ(read_bytes(b.screen_path("NEWUSER.MSG")), "Welcome, new user!\r\n");
  EXPECT_EQ(owner_uid(b.screen_path("NEWUSER.MSG")), 0U);
}

// A directory the owner owns already but has taken the write permission
// from: a chown would mend nothing, its owner's write permission does.
TEST(RunnerAsRoot, AdvisesTheWritePermissionWhereTheOwnerOwnsItAlready) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be started as root";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  give_tree_to(b.root(), 65534);
  ASSERT_EQ(::chmod(b.afiles().c_str(), 0555), 0);
  runner_process runner(b.root());
  EXPECT_EQ(runner.wait().exit_code, 1);
  const std::string afiles = fs::canonical(b.afiles()).string();
  const std::vector<std::string> expected{
      "running as nobody (uid 65534, gid 65534), the owner of STATUS.DAT",
      "the ANSI directory, where new screens are made, " + afiles +
          " cannot be written by nobody (uid 65534, gid 65534); mend it with: chmod u+w '" + afiles + "'",
      "not started: every call would fail until that is mended"};
  EXPECT_EQ(runner.log_lines(), expected);
  ::chmod(b.afiles().c_str(), 0755);
}

TEST(RunnerStart, RefusesADriveThatIsNotMappedAndSaysWhereToMapIt) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its message names the POSIX path";
  board b;
  b.status.afilepath = pascal("E:\\ART\\", 80);
  b.save_status();
  runner_process runner(b.root());
  EXPECT_EQ(runner.wait().exit_code, 1);
  // systemd's own name for the board's path, as the unit's instance has it.
  if (::access("/usr/bin/systemd-escape", X_OK) != 0) GTEST_SKIP() << "systemd-escape is not installed";
  run_options o;
  const run_result named = run_program("/usr/bin/systemd-escape", {"--path", fs::canonical(b.root()).string()}, o);
  ASSERT_EQ(named.exit_code, 0);
  const std::string escaped = named.out.substr(0, named.out.find('\n'));
  EXPECT_EQ(runner.log_lines(),
            std::vector<std::string>{"cannot use the ANSI directory E:\\ART\\ that STATUS.DAT names: drive E: is not "
                                     "mapped; set QUENDRIX_DRIVE_E (for the service, in /etc/quendrix/" +
                                     escaped + ".env, then systemctl restart the service)"});
}

// A directory on a mount that is not up yet is waited for, and said once;
// it is found whatever the case of the name it comes back with, as a run
// finds it.
class RunnerStartWaits : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Names, RunnerStartWaits, ::testing::Values("AFILES", "afiles"),
                         [](const auto& info) { return info.param; });

TEST_P(RunnerStartWaits, ForADirectoryThatIsNotThereYet) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its messages name POSIX paths";
  board b;
  fs::rename(b.afiles(), b.path("AFILES.LATER"));
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  EXPECT_NE(
      runner.log_lines()[0].find("waiting for the ANSI directory AFILES\\ (host path AFILES/), which is not there yet"),
      std::string::npos)
      << runner.log();
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(runner.log_lines().size(), 1U) << runner.log();
  fs::rename(b.path("AFILES.LATER"), b.path(GetParam()));
  ASSERT_TRUE(runner.wait_for_log_lines(3)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], "the board's directories are all there");
  EXPECT_EQ(runner.log_lines()[2], watching(b));
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); }));
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), after_a_first_reset(GetParam()));
  EXPECT_TRUE(file_exists(b.path(GetParam() + "/CALLERS.ANS")));
}

// While it waits, a node that asks is told what for in its window: the
// runner writes NODE1.QRW beside the request, which the batch file shows
// once and removes. Once the directory is there the requests are answered,
// and a word no node took is removed, being no longer true.
TEST(RunnerStartWaits, TellsEachNodeThatAsksWhatItWaitsFor) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its messages name POSIX paths";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  fs::rename(b.afiles(), b.path("AFILES.LATER"));
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  write_bytes(b.path("node2.qrq"), "CALLERS.ANS\r\n");
  const auto note_for = [](const std::string& request) {
    return "quendrix --watch on the host waits for the ANSI directory AFILES\\ (host path AFILES/), which is not "
           "there yet; it answers " +
           request + " once it is\r\n";
  };
  ASSERT_TRUE(eventually([&] { return file_exists(b.path("NODE1.QRW")) && file_exists(b.path("node2.qrw")); }))
      << runner.log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRW")), note_for("NODE1.QRQ"));
  EXPECT_EQ(read_bytes(b.path("node2.qrw")), note_for("node2.qrq"));
  EXPECT_TRUE(file_exists(b.path("NODE1.QRQ")));
  EXPECT_FALSE(file_exists(b.path("NODE1.QRS")));
  fs::remove(b.path("NODE1.QRW"));  // as the batch file does, once it has shown it
  fs::rename(b.path("AFILES.LATER"), b.afiles());
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")) && !file_exists(b.path("node2.qrq")); }))
      << runner.log();
  const std::string answer = read_bytes(b.path("NODE1.QRS"));
  EXPECT_EQ(answer.substr(0, 3), "0\r\n");
  EXPECT_TRUE(answer.ends_with("\r\nquendrix: " + std::string(expected::no_logon) + "\r\n")) << answer;
  EXPECT_FALSE(file_exists(b.path("NODE1.QRW")));
  EXPECT_FALSE(file_exists(b.path("node2.qrw")));
  EXPECT_FALSE(file_exists(b.path("NODE1.QRT")));
}

// A mapping whose folder does not exist (a mistyped variable, a drive's
// folder moved away) is no mount to wait for: the runner says so once, and
// answers each request at once with the reason, so that the node's window
// shows it.
TEST(RunnerStart, AnswersAtOnceWhenAMappingsFolderDoesNotExist) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its messages name POSIX paths";
  board b;
  b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
  b.status.afilepath = pascal("C:\\TG\\AFILES\\", 80);
  b.save_status();
  const std::string nowhere = b.path("NOSUCH");
  runner_process runner(b.root(), {{"QUENDRIX_DRIVE_C", nowhere}});
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  const std::string reason = "QUENDRIX_DRIVE_C names " + nowhere +
                             ", which does not exist (a mistyped folder, or one moved away?); set it to the folder "
                             "the emulator mounts as C:";
  EXPECT_EQ(runner.log_lines()[0].rfind("cannot use the data directory C:\\TG\\GFILES\\ that STATUS.DAT names: " +
                                            reason + "; each request is answered at once with that reason",
                                        0),
            0U)
      << runner.log();
  EXPECT_EQ(runner.log_lines()[1], watching(b));
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(3)) << runner.log();
  const std::string said = "cannot open C:\\TG\\GFILES\\QUENDRIX.DAT: " + reason;
  EXPECT_EQ(runner.log_lines()[2], "NODE1.QRQ: " + said);
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")),
            "1\r\n" + expected::could_not_open_tally() + "\r\nquendrix: " + said + "\r\n");
  EXPECT_TRUE(runner.running());
}

// Many waiting requests: each is read once or twice (when it appears, and
// when it is answered), never once for every answer before it.
TEST(RunnerBacklog, ReadsEachRequestAFewTimesHoweverManyWait) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "strace counts the reads";
  if (!can_trace()) GTEST_SKIP() << "strace is not installed";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  constexpr int waiting = 300;
  for (int i = 0; i < waiting; ++i) write_bytes(b.path("N" + std::to_string(i) + ".QRQ"), "CALLERS.ANS\r\n");
  temp_dir trace;
  runner_process runner(b.root(), {{"ASAN_OPTIONS", "detect_leaks=0"}}, {"--watch"},
                        {"strace", "-f", "-qq", "-e", "trace=openat", "-o", trace / "calls"});
  // Requests made within one tick of the clock are equally old, and any of
  // them may be the last answered: wait for them all.
  const auto all_answered = [&] {
    for (int i = 0; i < waiting; ++i)
      if (file_exists(b.path("N" + std::to_string(i) + ".QRQ"))) return false;
    return true;
  };
  ASSERT_TRUE(eventually(all_answered, 60s)) << runner.log();
  // To strace and the runner it traces alike: both are in the group the
  // runner's start made.
  ::kill(-runner.pid(), SIGTERM);
  runner.wait();
  std::istringstream calls(read_bytes(trace / "calls"));
  int opened = 0;
  for (std::string line; std::getline(calls, line);)
    if (line.find(".QRQ\"") != std::string::npos) ++opened;
  EXPECT_LE(opened, 3 * waiting) << "a request is read again for every answer";
  EXPECT_GE(opened, waiting);
}

struct odd_request {
  std::string name;
  std::string logged;
};

// What the runner says of a name that ends in .QRQ but is none.
const std::string no_dos_name =
    ": no request, as it is no DOS name (NAME.QRQ, NAME of at most eight letters, without a control byte, a blank, "
    "a colon or a wildcard)";

// Names that a host allows and DOS does not: no DOS program made them, so
// none is a request. Each is said once, control bytes never reach the log
// raw (no escape sequence, no forged line), and each is left alone; the
// runner goes on answering the board's requests.
TEST(RunnerLog, SaysOnceOfANameDosCouldNotHaveWritten) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "such names are POSIX names";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  const std::vector<std::pair<std::string, std::string>> names{
      {"\x1b[2J\n.QRQ", "?[2J?.QRQ"}, {"C:NODE.QRQ", "C:NODE.QRQ"}, {"NODE*.QRQ", "NODE*.QRQ"}, {"N?.QRQ", "N?.QRQ"}};
  for (std::size_t i = 0; i < names.size(); ++i) {
    write_bytes(b.path(names[i].first), "CALLERS.ANS RESET\r\n");
    ASSERT_TRUE(runner.wait_for_log_lines(i + 2)) << runner.log();
    EXPECT_EQ(runner.log_lines()[i + 1], names[i].second + no_dos_name);
  }
  for (const auto& [name, shown] : names) {
    append_bytes(b.path(name), "\r\n");
    EXPECT_TRUE(file_exists(b.path(name))) << shown;
    EXPECT_FALSE(file_exists(b.path(name.substr(0, name.size() - 1) + "S"))) << shown;
  }
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(names.size() + 2)) << runner.log();
  EXPECT_EQ(runner.log_lines().back(), "NODE1.QRQ: " + std::string(expected::no_logon));
  EXPECT_EQ(runner.log_lines().size(), names.size() + 2) << runner.log();
}

// A name that ends in .QRQ but could not come from a DOS batch file is
// said once, and left alone.
TEST(RunnerLog, SaysOnceOfANameThatIsNoRequest) {
  board b;
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  write_bytes(b.path("LONGNAME1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1], "LONGNAME1.QRQ" + no_dos_name);
  append_bytes(b.path("LONGNAME1.QRQ"), "\r\n");
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(3)) << runner.log();
  EXPECT_EQ(runner.log_lines()[2].substr(0, 11), "NODE1.QRQ: ");
  EXPECT_TRUE(file_exists(b.path("LONGNAME1.QRQ")));
}

// The run is done once; an outcome that cannot be written yet is written
// as soon as it can, and only then the request removed: the batch file
// never TYPEs an old answer as this call's.
TEST(RunnerOutcome, ThatCannotBeWrittenYetIsWrittenBeforeTheRequestGoes) {
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  write_bytes(b.path("NODE1.QRS"), "the previous call's answer\r\n");
  fs::create_directory(b.path("NODE1.QRT"));
  write_bytes(b.path("NODE1.QRT/IN THE WAY"), "x");
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1].rfind(
                "NODE1.QRQ: no logon since the last run; its outcome cannot be written to NODE1.QRS (", 0),
            0U)
      << runner.log();
  EXPECT_TRUE(file_exists(b.path("NODE1.QRQ")));
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), "the previous call's answer\r\n");
  fs::remove_all(b.path("NODE1.QRT"));
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); }, 40s)) << runner.log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")),
            "0\r\n" + expected::failed_logon() + "quendrix: no logon since the last run\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(3)) << runner.log();
  EXPECT_EQ(runner.log_lines()[2], "NODE1.QRS written at last");
  EXPECT_EQ(runner.log_lines().size(), 3U) << runner.log();
}

// An outcome that cannot be written yet is one node's trouble: while it
// waits, the other nodes' requests are answered, so that their callers'
// runs are done and their batch loops go on to the next call.
TEST(RunnerOutcome, ThatCannotBeWrittenYetHoldsUpNoOtherNode) {
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  fs::create_directory(b.path("NODE1.QRT"));
  write_bytes(b.path("NODE1.QRT/IN THE WAY"), "x");
  runner_process runner(b.root());
  ASSERT_TRUE(runner.wait_for_log_lines(1));
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  write_bytes(b.path("NODE2.QRQ"), "CALLERS.ANS\r\n");
  EXPECT_TRUE(eventually([&] { return !file_exists(b.path("NODE2.QRQ")); })) << runner.log();
  EXPECT_TRUE(file_exists(b.path("NODE1.QRQ")));
}

// A runner serving a board whose directory the test moves, removes,
// replaces or mounts over by its POSIX path; copies beside it go at the end.
class RunnerBoardReplaced : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_windows_program())
      GTEST_SKIP() << needs_posix_program << "the test changes the directory under the runner by its POSIX path";
    ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
    path = fs::canonical(b.root()).string();
    runner.emplace(b.root());
    ASSERT_TRUE(runner->wait_for_log_lines(1));
  }
  void TearDown() override {
    if (mounted) ::umount2(path.c_str(), MNT_DETACH);
    std::error_code ignored;
    for (const char* beside : {".old", ".away", ".copy"}) fs::remove_all(path + beside, ignored);
  }
  // The request answered, its outcome in `at`: the directory at the path.
  void answers_a_reset(const std::string& request, const std::string& at) {
    write_bytes(b.path(request), "CALLERS.ANS RESET\r\n");
    ASSERT_TRUE(eventually([&] { return !file_exists(b.path(request)); })) << runner->log();
    EXPECT_EQ(read_bytes(at + "/" + outcome_of(request)), after_a_reset);
  }
  static std::string outcome_of(const std::string& request) { return request.substr(0, request.size() - 1) + "S"; }
  std::string watching_again() const { return "watching " + path + " again for requests (*.QRQ)"; }

  board b;
  std::string path;
  std::optional<runner_process> runner;
  bool mounted = false;
};

// The board's directory moved away and a restored copy put in its place:
// the runner serves the directory now at the path, and says so.
TEST_F(RunnerBoardReplaced, ServesTheDirectoryNowAtItsPath) {
  const std::string old = path + ".old";
  fs::rename(path, old);
  ASSERT_TRUE(runner->wait_for_log_lines(2)) << runner->log();
  EXPECT_EQ(runner->log_lines()[1],
            "the board's directory " + path + " was moved away or removed; waiting for the board at that path");
  fs::copy(old, path, fs::copy_options::recursive);
  ASSERT_TRUE(runner->wait_for_log_lines(3)) << runner->log();
  EXPECT_EQ(runner->log_lines()[2], watching_again());
  answers_a_reset("NODE1.QRQ", path);
  EXPECT_FALSE(file_exists(old + "/NODE1.QRS"));
  // And once more, removed this time rather than moved.
  fs::remove_all(path);
  ASSERT_TRUE(runner->wait_for_log_lines(5)) << runner->log();
  fs::copy(old, path, fs::copy_options::recursive);
  ASSERT_TRUE(runner->wait_for_log_lines(6)) << runner->log();
  answers_a_reset("NODE2.QRQ", path);
  runner->signal(SIGTERM);
  EXPECT_EQ(runner->wait().exit_code, 0);
}

// A runner that stayed root, on root's own board, whose directory a user
// who may write its parent moves away and replaces with one of their own:
// that directory is no board root vetted, and a runner answering there as
// root would make root's files in it (an outcome for any request). It
// stops instead; started again (the service restarts it), it takes on the
// owner of the STATUS.DAT it then finds.
TEST_F(RunnerBoardReplaced, ByAUsersDirectoryIsNotServedAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "the runner must be root's";
  fs::rename(path, path + ".old");
  ASSERT_TRUE(runner->wait_for_log_lines(2)) << runner->log();
  fs::create_directory(path + ".copy");
  write_bytes(path + ".copy/NODE1.QRQ", "CALLERS.ANS RESET\r\n");
  give_tree_to(path + ".copy", nobody);
  fs::rename(path + ".copy", path);
  const process_end end = runner->wait();
  EXPECT_EQ(not_owned_by(path, nobody), std::vector<std::string>{}) << runner->log();
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(runner->log_lines(),
            (std::vector<std::string>{
                "watching " + path + " for requests (*.QRQ)",
                "the board's directory " + path + " was moved away or removed; waiting for the board at that path",
                "the directory now at " + path +
                    " belongs to nobody (uid 65534, gid 65534), and a runner that is root serves root's board alone; "
                    "started again, it takes on the owner of its STATUS.DAT"}));
}

// A folder above the board's directory renamed (the drive's folder, say):
// the board is no longer at its path, as when its own directory is moved
// away. The runner answers no request at the place it now lies, says so,
// and serves it again once it is back at its path.
TEST(RunnerBoardMoved, WithAFolderAboveItIsWaitedForAtItsPath) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "its messages name POSIX paths";
  board b;
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  temp_dir holder;
  fs::create_directories(holder / "drive");
  fs::copy(b.root(), holder / "drive/tg", fs::copy_options::recursive);
  const std::string path = fs::canonical(holder / "drive/tg").string();
  runner_process runner(path);
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  fs::rename(holder / "drive", holder / "moved");
  write_bytes(holder / "moved/tg/NODE1.QRQ", "CALLERS.ANS RESET\r\n");
  ASSERT_TRUE(runner.wait_for_log_lines(2)) << runner.log();
  EXPECT_EQ(runner.log_lines()[1],
            "the board's directory " + path + " was moved away or removed; waiting for the board at that path");
  EXPECT_TRUE(file_exists(holder / "moved/tg/NODE1.QRQ"));
  EXPECT_FALSE(file_exists(holder / "moved/tg/NODE1.QRS"));
  fs::rename(holder / "moved", holder / "drive");
  ASSERT_TRUE(eventually([&] { return !file_exists(path + "/NODE1.QRQ"); })) << runner.log();
  EXPECT_EQ(read_bytes(path + "/NODE1.QRS"), after_a_reset);
  EXPECT_EQ(runner.log_lines()[2], "watching " + path + " again for requests (*.QRQ)");
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
}

// Moved away and put back, the same directory: the runner serves it again
// with the hold it has, never taking its own hold for another runner's.
TEST_F(RunnerBoardReplaced, ServesTheSameDirectoryMovedBack) {
  fs::rename(path, path + ".away");
  ASSERT_TRUE(runner->wait_for_log_lines(2)) << runner->log();
  fs::rename(path + ".away", path);
  ASSERT_TRUE(runner->wait_for_log_lines(3)) << runner->log();
  EXPECT_EQ(runner->log_lines()[2], watching_again());
  answers_a_reset("NODE1.QRQ", path);
  runner->signal(SIGTERM);
  EXPECT_EQ(runner->wait().exit_code, 0);
  EXPECT_EQ(runner->log_lines().size(), 5U) << runner->log();
}

// Moved away and back while the runner was held up (a busy machine): the
// events of the move and of a request made after it come in one read, and
// the move's hides the request's. The runner finds the board at its path
// and looks at every request there, as the move may have hidden one.
TEST_F(RunnerBoardReplaced, AnswersARequestMadeWhileItsDirectoryWasMovedAwayAndBackUnseen) {
  runner->signal(SIGSTOP);
  fs::rename(path, path + ".away");
  fs::rename(path + ".away", path);
  write_bytes(b.path("NODE1.QRQ"), "CALLERS.ANS RESET\r\n");
  runner->signal(SIGCONT);
  ASSERT_TRUE(eventually([&] { return !file_exists(b.path("NODE1.QRQ")); })) << runner->log();
  EXPECT_EQ(read_bytes(b.path("NODE1.QRS")), after_a_reset);
}

// A file system mounted over the board's path (a backup's copy, a share
// mounted again): the runner serves the directory the path now leads to.
TEST_F(RunnerBoardReplaced, ServesTheDirectoryMountedOverItsPath) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  const std::string copy = path + ".copy";
  fs::copy(path, copy, fs::copy_options::recursive);
  if (::mount(copy.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "this system lets no bind mount be made: " << std::strerror(errno);
  mounted = true;
  ASSERT_TRUE(runner->wait_for_log_lines(3)) << runner->log();
  EXPECT_EQ(runner->log_lines()[2], watching_again());
  answers_a_reset("NODE1.QRQ", copy);
  runner->signal(SIGTERM);
  EXPECT_EQ(runner->wait().exit_code, 0);
}

}  // namespace
}  // namespace quendrix::testing
