// What a local user who may write the board's directories can plant there
// or change under a run, and what the run (perhaps root's) does with it:
// names are looked up once, checked and changed through the same directory,
// a screen is never named like Quendrix's own files, and nothing outside the
// board is ever written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include "e2e/runner_process.h"
#include "support/background_loop.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/owners.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

struct screen_name {
  const char* what;
  std::string name;
  std::string reason;  // what standard error says after the file's name
};

void PrintTo(const screen_name& c, std::ostream* os) { *os << c.what; }

// A screen named like one of Quendrix's own files would be taken for it, or
// it for the screen: a reset of LOGON1.QJN would remove its own screen as
// its journal.
class OwnFileName : public ::testing::TestWithParam<screen_name> {};

TEST_P(OwnFileName, IsRefusedAsAScreenAndChangesNothing) {
  const screen_name& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  const auto before = tree_bytes(b.root());
  for (const bool reset : {true, false}) {
    std::vector<std::string> args{c.name};
    if (reset) args.emplace_back("RESET");
    const run_result r = b.run(args);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.out, reset ? expected::cannot_open_output() : expected::could_not_open_screen());
    EXPECT_EQ(r.err, expected::said_line("will not use AFILES\\" + c.name + ": " + c.reason));
    EXPECT_EQ(files_that_differ(tree_bytes(b.root()), before), "");
  }
}

std::string own(const char* kind) {
  return std::string("that is the name of ") + kind +
         ", one of Quendrix's own files; choose another name for the screen";
}

INSTANTIATE_TEST_SUITE_P(
    Names, OwnFileName,
    ::testing::Values(screen_name{"its own journal", "LOGON1.QJN", own("a screen's journal")},
                      screen_name{"a journal in lower case", "quendrix.qjn", own("a screen's journal")},
                      screen_name{"a new file", "QDX12345.TMP", own("a new file while a change is written")},
                      screen_name{"yesterday's screen", "LOGON1.YST", own("the screen of the day before")},
                      screen_name{"the tally", "Quendrix.Dat", own("the tally")},
                      screen_name{"a runner's request", "NODE1.QRQ", own("a runner's request")},
                      screen_name{"a runner's answer", "NODE1.QRS", own("a runner's answer")}),
    case_name());

// A name that is no file of its own is refused before anything is made.
class NotAFileName : public ::testing::TestWithParam<screen_name> {};

TEST_P(NotAFileName, IsRefusedByAResetThatChangesNothing) {
  const screen_name& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  ASSERT_EQ(b.normal().exit_code, 0);  // a tally that a new day's would not equal
  fs::create_directory(b.afiles() + "/SUB");
  const auto before = tree_bytes(b.root());
  const run_result r = b.run({c.name, "RESET"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, expected::cannot_open_output());
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  EXPECT_EQ(files_that_differ(tree_bytes(b.root()), before), "");
}

INSTANTIATE_TEST_SUITE_P(
    Names, NotAFileName,
    ::testing::Values(screen_name{"the parent directory", "..", "it names a directory, not a file"},
                      screen_name{"the directory itself", ".", "it names a directory, not a file"},
                      screen_name{"a directory's name ending in a backslash", "SUB\\", "it names a directory"},
                      screen_name{"a directory", "SUB", "Is a directory"},
                      screen_name{"a folder that is not there", "NOSUCH\\NEW.ANS", "No such file or directory"}),
    case_name());

// A link whose target does not exist leads nowhere: a reset does not make
// a screen wherever it points.
TEST(LinkedScreen, ThatLeadsNowhereIsRefused) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "symbolic links are planted as POSIX links";
  board b;
  temp_dir elsewhere;
  fs::create_symlink(elsewhere / "new-file", b.screen_path());
  const run_result r = b.run({"LOGON1.ANS", "RESET"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, expected::cannot_open_output());
  EXPECT_NE(r.err.find("it is a link to a file that does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(elsewhere / "new-file"));
  EXPECT_FALSE(file_exists(b.tally_path()));
}

// A linked screen is a supported setup: the file it leads to is replaced,
// the link kept, and the journal lies beside the file.
TEST(LinkedScreen, IsReplacedWhereItLeadsAndTheLinkKept) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "symbolic links are planted as POSIX links";
  board b;
  temp_dir art;
  ASSERT_EQ(b.reset().exit_code, 0);
  fs::rename(b.screen_path(), art / "CALLERS.ANS");
  fs::create_symlink(art / "CALLERS.ANS", b.screen_path());
  b.logon("Dark Rider", 17);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(b.screen_path()));
  EXPECT_EQ(read_bytes(art / "CALLERS.ANS"),
            expected::head() + expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}) + expected::tail({}));
}

// A user who may write the ANSI directory swaps the screen, as fast as it
// can, between a real callers screen and a link to a file outside the
// board. Whatever moment each run meets, the outside file is never written:
// the screen is checked and replaced through one directory and one name.
TEST(ScreenSwappedUnderTheRun, NeverReplacesAFileOutsideTheBoard) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "symbolic links are planted as POSIX links";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const std::string screen = b.screen();
  temp_dir outside;
  const std::string target = outside / "not-a-screen";
  const std::string outside_bytes = "a file outside the board, and no callers screen\n";
  write_bytes(target, outside_bytes);

  const std::string link = b.afiles() + "/swap.lnk";
  const std::string real = b.afiles() + "/swap.ans";
  background_loop swapper([&] {
    std::error_code ignored;
    fs::remove(link, ignored);
    fs::create_symlink(target, link, ignored);
    fs::rename(link, b.screen_path(), ignored);
    write_bytes(real, screen);
    fs::rename(real, b.screen_path(), ignored);
  });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int runs = 0;
  for (; runs < 200 && std::chrono::steady_clock::now() < give_up; ++runs) {
    if (runs % 2 == 0) b.logon("Dark Rider", 17);
    const run_result r = b.run({"LOGON1.ANS"}, {});
    const run_result reset = b.run({"LOGON1.ANS", "RESET"}, {});
    ASSERT_EQ(r.signal, 0) << r.err;
    ASSERT_EQ(read_bytes(target), outside_bytes) << "run " << runs << ": " << r.err << reset.err;
  }
  swapper.stop();
  EXPECT_GT(swapper.turns(), runs) << "the screen was hardly swapped";
  std::cout << "[ measured ] " << 2 * runs << " runs met " << swapper.turns() << " swaps\n";
}

// The board as a user other than root keeps it: every directory and file
// theirs, so that they may replace any of them, as the board's owner (or a
// door running as that owner) can.
void give_board_to(const board& b, unsigned id) { give_tree_to(b.root(), id); }

// A link the board's owner plants: made here, then given to them, as if
// they had made it.
void plant_link(const std::string& target, const std::string& at, unsigned id) {
  fs::create_symlink(target, at);
  ASSERT_EQ(::lchown(at.c_str(), id, id), 0);
}

// A directory only root may enter, outside every board.
std::string root_only_directory(const temp_dir& under) {
  const std::string dir = under / "root-only";
  fs::create_directory(dir);
  ::chmod(dir.c_str(), 0700);
  return dir;
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// A board that `nobody` owns, run by root (a front end's script after each
// call, or a runner that stays root): the board's owner replaces one of its
// directories with a link to a directory only root may write. Whatever the
// run is asked to do there, it makes no file in that directory.
struct linked_directory {
  const char* what;
  const char* directory;  // replaced by the link
  bool with_tally;        // a reset ran before, so the tally is there
};

void PrintTo(const linked_directory& c, std::ostream* os) { *os << c.what; }

class LinkedBoardDirectory : public ::testing::TestWithParam<linked_directory> {};

TEST_P(LinkedBoardDirectory, LeadsNoRunAsRootToWriteOutsideTheBoard) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners and links";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's";
  const linked_directory& c = GetParam();
  board b;
  if (c.with_tally) {
    ASSERT_EQ(b.reset().exit_code, 0);
  }
  give_board_to(b, nobody);
  temp_dir outside;
  const std::string forbidden = root_only_directory(outside);
  const std::string replaced = b.path(c.directory);
  fs::rename(replaced, replaced + ".OLD");
  plant_link(forbidden, replaced, nobody);

  const run_result r = b.run({"LOGON1.ANS", "RESET"});
  EXPECT_EQ(names_in(forbidden), std::vector<std::string>{}) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Directories, LinkedBoardDirectory,
    ::testing::Values(linked_directory{"the ANSI directory, where the screen is made", "AFILES", true},
                      linked_directory{"the data directory, where a first reset makes the tally", "GFILES", false}),
    case_name());

// The board's owner links LASTON.DAT to a file only root may read, laid out
// as /etc/shadow is. A run as root shows none of it: not in the screen,
// which every caller sees, nor in what it says.
TEST(LinkedTelegardFile, NeverShowsARootRunWhatOnlyRootMayRead) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners and links";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  give_board_to(b, nobody);
  temp_dir outside;
  const std::string secret = root_only_directory(outside) + "/shadow";
  const std::string secret_text = "SECRETSALT$SECRETHASHSECRETHASHSECRETHASH";
  write_bytes(secret, "root:$6$" + secret_text + ":19000:0:99999:7:::\n" + std::string(200, 'x') + "\n");
  ::chmod(secret.c_str(), 0600);
  fs::remove(b.laston_path());
  plant_link(secret, b.laston_path(), nobody);

  const run_result r = b.normal();
  for (const std::string& shown : {b.screen(), r.out, r.err}) {
    EXPECT_EQ(shown.find("SECRETSALT"), std::string::npos) << "exit " << r.exit_code << ": " << r.err;
  }
}

// Root's own board, whose data and log directories a user may write (the
// nodes'): a run there stays root. Where fs.protected_hardlinks is 0 (the
// kernel's own default) that user may give any file they can reach a second
// name, LASTON.DAT or SYSOP.LOG, though only root may read it; here one
// laid out as that file, with a caller whose name is the secret. Made by
// root, as such a user could. The run as root shows none of it, and says
// why it will not read it.
struct hard_linked_telegard_file {
  const char* what;
  std::function<std::string(const board&)> path;
  std::string out;     // what the run shows when it will not read it
  std::string reason;  // its line on standard error
};

void PrintTo(const hard_linked_telegard_file& c, std::ostream* os) { *os << c.what; }

constexpr std::string_view root_reads_no_second_name =
    "it has 2 names (hard links), and a run as root reads no file of Telegard's by a second name, which may be a "
    "user's link to a file only root may read";

class HardLinkedTelegardFile : public ::testing::TestWithParam<hard_linked_telegard_file> {};

TEST_P(HardLinkedTelegardFile, NeverShowsARootRunWhatOnlyRootMayRead) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX hard links";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's";
  const hard_linked_telegard_file& c = GetParam();
  const std::string secret_name = "SECRETSALT$SECRETHASH";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon(secret_name, 17);
  for (const std::string& theirs : {b.gfiles(), b.logs()}) {
    ASSERT_EQ(::lchown(theirs.c_str(), nobody, nobody), 0);
    for (const auto& e : fs::directory_iterator(theirs)) ASSERT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
  }
  // The public files name another caller; the secret is only behind the
  // second name.
  const std::string linked = c.path(b);
  const std::string secret_bytes = read_bytes(linked);
  b.set_laston(laston_record_named("Dark Rider", 17));
  write_bytes(b.log_path(), "");
  b.logon("Dark Rider", 17);
  temp_dir outside;
  ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
  const std::string secret = outside / "roots-alone";
  write_bytes(secret, secret_bytes);
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  fs::remove(linked);
  fs::create_hard_link(secret, linked);

  const run_result r = b.normal();
  for (const std::string& shown : {b.screen(), r.out, r.err})
    EXPECT_EQ(shown.find("SECRETSALT"), std::string::npos) << "exit " << r.exit_code << ": " << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, expected::said_line(c.reason));
  // The set-up check opens it as a run does, and says the run would not work.
  const run_result check = b.run({"--check", "LOGON1.ANS"});
  EXPECT_EQ(check.exit_code, 1) << check.out;
  EXPECT_NE(check.out.find(root_reads_no_second_name), std::string::npos) << check.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HardLinkedTelegardFile,
    ::testing::Values(
        hard_linked_telegard_file{
            "LASTON.DAT", [](const board& b) { return b.laston_path(); }, expected::could_not_open_laston(),
            "cannot open GFILES\\LASTON.DAT (host path GFILES/LASTON.DAT): " + std::string(root_reads_no_second_name)},
        hard_linked_telegard_file{
            "SYSOP.LOG", [](const board& b) { return b.log_path(); }, expected::could_not_open_log(),
            "cannot open LOGS\\SYSOP.LOG (host path LOGS/SYSOP.LOG): " + std::string(root_reads_no_second_name)}),
    case_name());

// The same for ZLOG.DAT, which a run reads for the day's first caller: a
// second name for a file only root may read, given to it by the user who
// may write the data directory, is not read by a run as root.
TEST(HardLinkedHistory, ZLOGDATIsNotReadByARunAsRoot) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX hard links";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Night Owl", 31);
  b.logoff(false);
  ASSERT_EQ(b.normal().exit_code, 0);
  // The day's first caller, who is no new user: the run asks ZLOG.DAT
  // whether the day that ended counted one.
  b.logon("Early Bird", 21, {.date = "12/24/26"});
  b.logoff(false);
  ASSERT_EQ(::lchown(b.gfiles().c_str(), nobody, nobody), 0);
  temp_dir outside;
  ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
  const std::string roots = outside / "roots-alone";
  write_bytes(roots, read_bytes(b.zlog_path()));
  ASSERT_EQ(::chmod(roots.c_str(), 0600), 0);
  fs::remove(b.zlog_path());
  fs::create_hard_link(roots, b.zlog_path());

  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out.substr(r.out.find('\a')), expected::could_not_open_history()) << r.out;
  EXPECT_EQ(r.err, expected::said_line("cannot open GFILES\\ZLOG.DAT (host path GFILES/ZLOG.DAT): " +
                                       std::string(root_reads_no_second_name)));
}

// A run started as root on a board a user owns works as that user: what it
// makes is the board's, and nothing it does has more rights than theirs.
TEST(RunAsRoot, OnAUsersBoardWorksAsThatUser) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's";
  board b;
  give_board_to(b, nobody);
  const run_result reset = b.reset();
  EXPECT_EQ(reset.exit_code, 0) << reset.err;
  b.logon("Dark Rider", 17);
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const std::string& made : {b.tally_path(), b.screen_path()}) {
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
    EXPECT_EQ(st.st_uid, nobody) << made;
    EXPECT_EQ(st.st_gid, nobody) << made;
  }
}

// The ways a board's owner could keep a run that root starts root, each
// met by a first reset and a run after it: a STATUS.DAT in another case
// than the owner check looked for, and a link root made to the owner's own
// file. The run works as the owner of the file it reads, whatever its name
// and however it is reached, so all it makes in the board is theirs.
struct status_case {
  const char* what;
  std::function<void(const board&)> plant;  // as root, once the board is the owner's
};

void PrintTo(const status_case& c, std::ostream* os) { *os << c.what; }

class RunAsRootOnAUsersBoard : public ::testing::TestWithParam<status_case> {};

TEST_P(RunAsRootOnAUsersBoard, WorksAsTheOwnerOfTheFileItReads) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's, on a board another user owns";
  board b;
  give_board_to(b, nobody);
  GetParam().plant(b);
  const std::vector<std::string> roots_before = not_owned_by(b.root(), nobody);
  const run_result reset = b.reset();
  EXPECT_EQ(reset.exit_code, 0) << reset.err;
  const run_result r = b.normal();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, expected::said_line(expected::no_logon));
  EXPECT_EQ(not_owned_by(b.root(), nobody), roots_before);
}

INSTANTIATE_TEST_SUITE_P(Status, RunAsRootOnAUsersBoard,
                         ::testing::Values(status_case{"STATUS.DAT in small letters",
                                                       [](const board& b) {
                                                         fs::rename(b.status_path(), b.path("status.dat"));
                                                       }},
                                           status_case{"STATUS.DAT a link root made to the owner's file",
                                                       [](const board& b) {
                                                         fs::rename(b.status_path(), b.path("STATUS.TG"));
                                                         fs::create_symlink("STATUS.TG", b.status_path());
                                                       }}),
                         case_name());

// The board's owner renames STATUS.DAT away and back as fast as they can,
// while root resets their board, whose ANSI directory (drive C:) is one only
// root may write. A run that cannot tell whose STATUS.DAT it reads stops
// before it reads it; none goes on as root, so none writes there, and
// nothing in the board is root's afterwards.
TEST(RunAsRoot, WhileSTATUSDATComesAndGoesNeverWritesAsRoot) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's, on a board another user owns";
  board b;
  b.status.afilepath = pascal("C:\\", 80);
  b.save_status();
  give_board_to(b, nobody);
  temp_dir outside;
  const std::string forbidden = root_only_directory(outside);
  run_options options;
  options.env["QUENDRIX_DRIVE_C"] = forbidden;

  background_loop swapper([&] {
    std::error_code ignored;
    fs::rename(b.status_path(), b.path("STATUS.OLD"), ignored);
    fs::rename(b.path("STATUS.OLD"), b.status_path(), ignored);
  });
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int runs = 0;
  for (; runs < 200 && std::chrono::steady_clock::now() < give_up; ++runs) {
    const run_result r = b.run({"LOGON1.ANS", "RESET"}, options);
    ASSERT_EQ(r.signal, 0) << r.err;
    ASSERT_EQ(names_in(forbidden), std::vector<std::string>{}) << "reset " << runs << ": " << r.err;
  }
  swapper.stop();
  EXPECT_GT(swapper.turns(), runs) << "STATUS.DAT hardly moved";
  EXPECT_EQ(not_owned_by(b.root(), nobody), std::vector<std::string>{});
  std::cout << "[ measured ] " << runs << " resets met " << swapper.turns() << " moves of STATUS.DAT and back\n";
}

// A POSIX access list as the kernel stores it (setfacl -m u:ID:rw on a file
// of mode 0644): the owner may read and write, `id` too, the group and
// everyone else read; the mask, which is what the group's bits then show,
// lets write through.
std::string access_list_letting_write(unsigned id) {
  std::string list;
  const auto add32 = [&list](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) list += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t who) {
    list += static_cast<char>(tag & 0xFF);
    list += static_cast<char>(tag >> 8);
    list += static_cast<char>(perm & 0xFF);
    list += static_cast<char>(perm >> 8);
    add32(who);
  };
  constexpr std::uint32_t undefined = 0xFFFFFFFF;
  add32(2);                   // the format's version
  entry(0x01, 6, undefined);  // the owner: rw
  entry(0x02, 6, id);         // the user `id`: rw
  entry(0x04, 4, undefined);  // the group: r
  entry(0x10, 6, undefined);  // the mask: rw
  entry(0x20, 4, undefined);  // everyone else: r
  return list;
}

// A STATUS.DAT that root owns but others may write holds their paths, not
// root's: a hard link the board's user makes to a file of root's that anyone
// may write (fs.protected_hardlinks lets a user link a file they may read
// and write), root's own STATUS.DAT that the board's group may write, as
// the nodes' Telegard writes it, or one in root's group that an access list
// lets the board's user write. Root's reset, told by it to make its screen
// in a directory only root may write (drive C:), stops before it reads it.
struct roots_status_case {
  const char* what;
  std::function<void(const board&, const temp_dir& outside)> plant;  // once the board is nobody's
  const char* mode;                                                  // STATUS.DAT's then
};

void PrintTo(const roots_status_case& c, std::ostream* os) { *os << c.what; }

class RootsSTATUSDATOthersMayWrite : public ::testing::TestWithParam<roots_status_case> {};

TEST_P(RootsSTATUSDATOthersMayWrite, KeepsNoRunRoot) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's, on a board another user owns";
  board b;
  b.status.afilepath = pascal("C:\\", 80);
  b.save_status();
  give_board_to(b, nobody);
  temp_dir outside;
  const std::string forbidden = root_only_directory(outside);
  GetParam().plant(b, outside);
  struct stat st {};
  ASSERT_EQ(::stat(b.status_path().c_str(), &st), 0);
  ASSERT_EQ(st.st_uid, 0U);
  run_options options;
  options.env["QUENDRIX_DRIVE_C"] = forbidden;

  const run_result r = b.run({"LOGON1.ANS", "RESET"}, options);
  EXPECT_EQ(names_in(forbidden), std::vector<std::string>{}) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, expected::could_not_open_status());
  EXPECT_EQ(r.err,
            expected::said_line("cannot open STATUS.DAT (host path " + b.status_named() +
                                "): belongs to root, yet others may write it (mode " + std::string(GetParam().mode) +
                                "), so its paths may be theirs; a run as root reads it only when root alone "
                                "may write it"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Status, RootsSTATUSDATOthersMayWrite,
    ::testing::Values(
        roots_status_case{"a link to a file of root's anyone may write",
                          [](const board& b, const temp_dir& outside) {
                            ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
                            const std::string roots = outside / "anyones";
                            write_bytes(roots, read_bytes(b.status_path()));
                            ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
                            fs::remove(b.status_path());
                            run_options as_nobody;
                            as_nobody.prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
                            const run_result ln = run_program("/bin/ln", {roots, b.status_path()}, as_nobody);
                            ASSERT_EQ(ln.exit_code, 0) << ln.err;
                          }, "0666"},
        roots_status_case{"root's own that the board's group may write",
                          [](const board& b, const temp_dir&) {
                            ASSERT_EQ(::chown(b.status_path().c_str(), 0, nobody), 0);
                            ASSERT_EQ(::chmod(b.status_path().c_str(), 0664), 0);
                          }, "0664"},
        roots_status_case{"root's own, root's group, that an access list lets the board's user write",
                          [](const board& b, const temp_dir&) {
                            ASSERT_EQ(::chown(b.status_path().c_str(), 0, 0), 0);
                            const std::string list = access_list_letting_write(nobody);
                            ASSERT_EQ(::setxattr(b.status_path().c_str(), "system.posix_acl_access", list.data(),
                                                 list.size(), 0), 0) << std::strerror(errno);
                          }, "0664"}),
    case_name());
// clang-format on

// Where fs.protected_hardlinks is 0 (the kernel's own default) the board's
// user may give any file of root's that they can reach a second name, in
// the board, as STATUS.DAT: one only root may read or write, whose bytes
// say (as a log, a mail box or a history may, with what users put in them)
// that the board's directories are on drive C:, a directory only root may
// write. Made here by root, as such a user could. Root's reset stops
// before it reads it: it is not the board's, whoever owns it.
TEST(RunAsRoot, NeverReadsAFileOfRootsLinkedAsSTATUSDAT) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX hard links";
  if (::geteuid() != 0) GTEST_SKIP() << "the run must be root's, on a board another user owns";
  board b;
  b.status.gfilepath = pascal("C:\\", 80);
  b.status.afilepath = pascal("C:\\", 80);
  b.save_status();
  give_board_to(b, nobody);
  temp_dir outside;
  ASSERT_EQ(::chmod(outside.path().c_str(), 0755), 0);
  const std::string forbidden = root_only_directory(outside);
  const std::string roots = outside / "roots-alone";
  write_bytes(roots, read_bytes(b.status_path()));
  ASSERT_EQ(::chmod(roots.c_str(), 0600), 0);
  fs::remove(b.status_path());
  fs::create_hard_link(roots, b.status_path());
  run_options options;
  options.env["QUENDRIX_DRIVE_C"] = forbidden;

  const run_result r = b.run({"LOGON1.ANS", "RESET"}, options);
  EXPECT_EQ(names_in(forbidden), std::vector<std::string>{}) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.out, expected::could_not_open_status());
  EXPECT_EQ(r.err, expected::said_line("cannot open STATUS.DAT (host path " + b.status_named() +
                                       "): belongs to root, yet has 2 names (hard links), so it "
                                       "may be any file of root's that a user linked here; a run as root reads it "
                                       "only by its one name"));
}

// A user the system has no entry for (a node's uid, a board restored from
// another system): a run as that user, root's run on their board, and a
// run over a screen of theirs each add the caller as for any other owner.
struct unnamed_case {
  const char* what;
  bool board_theirs;   // the whole board given to them
  bool screen_theirs;  // only the screen
  bool run_as_them;    // else root runs it
};

void PrintTo(const unnamed_case& c, std::ostream* os) { *os << c.what; }

class OwnerWithoutAnAccount : public ::testing::TestWithParam<unnamed_case> {};

TEST_P(OwnerWithoutAnAccount, IsServedAsAnyOwner) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX owners";
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to a user without an account needs root";
  const unnamed_case& c = GetParam();
  const unsigned them = uid_without_an_account();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  if (c.board_theirs) give_board_to(b, them);
  if (c.screen_theirs) {
    ASSERT_EQ(::lchown(b.screen_path().c_str(), them, them), 0);
  }
  run_options options;
  if (c.run_as_them) {
    const std::string id = std::to_string(them);
    options.prefix = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  b.logon("Dark Rider", 17);
  b.logoff();
  const run_result r = b.run({"LOGON1.ANS"}, options);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, expected::sweep());
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(17, "Dark Rider", "call 1")));
  EXPECT_EQ(b.screen(), expected::day({{17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}}));
  const run_result reset = b.run({"LOGON1.ANS", "RESET"}, options);
  EXPECT_EQ(reset.signal, 0);
  EXPECT_EQ(reset.exit_code, 0) << reset.err;
  if (c.board_theirs) {
    EXPECT_EQ(not_owned_by(b.root(), them), std::vector<std::string>{});
  } else {
    struct stat st {};
    ASSERT_EQ(::stat(b.screen_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, them);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, OwnerWithoutAnAccount,
                         ::testing::Values(unnamed_case{"a run as that user", true, false, true},
                                           unnamed_case{"root's run on their board", true, false, false},
                                           unnamed_case{"root's run over a screen of theirs", false, true, false}),
                         case_name());

// QUENDRIX.DAT is Quendrix's own file, written in place: a second name for
// it (a hard link, which a user may make to a file they cannot write where
// fs.protected_hardlinks is 0, the kernel's own default) must not make a run
// as root write, or cut, the file behind it.
struct linked_tally {
  const char* what;
  std::vector<std::string> args;
};

void PrintTo(const linked_tally& c, std::ostream* os) { *os << c.what; }

class HardLinkedTally : public ::testing::TestWithParam<linked_tally> {};

TEST_P(HardLinkedTally, NeverChangesTheFileBehindIt) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "POSIX hard links";
  const linked_tally& c = GetParam();
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  temp_dir outside;
  const std::string precious = root_only_directory(outside) + "/passwd";
  const std::string precious_bytes =
      "root:x:0:0:root:/root:/bin/bash\nsysop:x:1000:1000:The SysOp:/home/sysop:/bin/bash\n";
  write_bytes(precious, precious_bytes);
  fs::remove(b.tally_path());
  fs::create_hard_link(precious, b.tally_path());

  const run_result r = b.run(c.args);
  EXPECT_EQ(read_bytes(precious), precious_bytes) << r.err;
  EXPECT_EQ(r.exit_code, 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, HardLinkedTally,
                         ::testing::Values(linked_tally{"a normal run", {"LOGON1.ANS"}},
                                           linked_tally{"a reset", {"LOGON1.ANS", "RESET"}}),
                         case_name());

}  // namespace
}  // namespace quendrix::testing
