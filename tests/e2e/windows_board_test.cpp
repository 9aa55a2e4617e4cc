// A board on Windows, as quendrix.exe meets it under wine: DOSBox's folder
// on the same drive as another board, and the runner's advice in Windows'
// own terms. Each case runs only against a Windows program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* needs_windows = "a board on Windows' own drive: run with QUENDRIX_UNDER_TEST naming quendrix.exe";

// The folder wine shows its programs as drive C:.
std::optional<std::string> wine_drive_c() {
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  const std::string root = prefix != nullptr ? prefix : home != nullptr ? std::string(home) + "/.wine" : "";
  if (root.empty() || !fs::is_directory(root + "/drive_c")) return std::nullopt;
  return root + "/drive_c";
}

// Folders on wine's drive C:, removed with everything in them afterwards.
class on_drive_c {
 public:
  explicit on_drive_c(std::string drive) : drive_(std::move(drive)) {}
  on_drive_c(const on_drive_c&) = delete;
  on_drive_c& operator=(const on_drive_c&) = delete;
  ~on_drive_c() {
    std::error_code ignored;
    for (const std::string& top : made_) fs::remove_all(drive_ + "/" + top, ignored);
  }
  // A copy of `b`'s directory at C:\`where` (a path with '/' between its
  // names); its host path.
  std::string copy(const board& b, const std::string& where) {
    made_.push_back(where.substr(0, where.find('/')));
    const std::string to = drive_ + "/" + where;
    fs::create_directories(to);
    fs::copy(b.root(), to, fs::copy_options::recursive);
    return to;
  }

 private:
  std::string drive_;
  std::vector<std::string> made_;
};

// A board in DOSBox's folder C:\NAME.DOS\DOSBOX\C, in its C:\NAME, while
// Windows' own C:\NAME holds another board: the folders of both are on
// Windows' drive C:, on which quendrix.exe is started. Without
// QUENDRIX_DRIVE_C, STATUS.DAT's C:\NAME\GFILES\ would be the other board's,
// whose screen and tally a reset would replace.
class EmulatorsFolderOnTheBoardsDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_windows_program()) GTEST_SKIP() << needs_windows;
    const auto drive = wine_drive_c();
    if (!drive) GTEST_SKIP() << "wine's drive C: is not there (WINEPREFIX)";
    drive_c.emplace(*drive);
    name = "QT" + std::to_string(100000 + ::getpid() % 900000);
    board other;
    ASSERT_EQ(other.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
    other.logon("Other Board's Caller", 3);
    other.log(hung_up_line);
    ASSERT_EQ(other.run({"CALLERS.ANS"}).exit_code, 0);
    theirs = drive_c->copy(other, name);
    board b;
    b.status.gfilepath = pascal("C:\\" + name + "\\GFILES\\", 80);
    b.status.afilepath = pascal("C:\\" + name + "\\AFILES\\", 80);
    b.status.trappath = pascal("C:\\" + name + "\\LOGS\\", 80);
    b.save_status();
    ours = drive_c->copy(b, name + ".DOS/DOSBOX/C/" + name);
    theirs_before = tree_bytes(theirs);
  }

  [[nodiscard]] run_result run(const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& env = {}) const {
    run_options o;
    o.directory = ours;
    o.env = env;
    return run_program(quendrix_binary(), args, o);
  }
  // What the runs say of STATUS.DAT's paths, the data directory first.
  [[nodiscard]] std::string refusal(const std::string& what) const {
    const std::string here = "C:\\" + name + ".DOS\\DOSBOX\\C\\" + name;
    const std::string mounted = "C:\\" + name + ".DOS\\DOSBOX\\C";
    const std::string folder = "C:\\" + name;
    return what + ": drive C: is not mapped, and the board's directory " + here + " is not " + folder +
           " but ends with \\" + name + ", as if an emulator mounted " + mounted + " as its drive C:; Windows' own " +
           folder + " may be another board's; set QUENDRIX_DRIVE_C=" + mounted +
           " (or QUENDRIX_DRIVE_C=C:\\ if Windows' own " + folder + " is meant)";
  }

  std::optional<on_drive_c> drive_c;
  std::string name;
  std::string theirs;
  std::string ours;
  std::map<std::string, std::string> theirs_before;
};

TEST_F(EmulatorsFolderOnTheBoardsDrive, StopsEveryRunNamingTheVariableAndTheOtherBoardIsUntouched) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"CALLERS.ANS", "RESET"}, {"CALLERS.ANS"}}) {
    const run_result r = run(args);
    EXPECT_EQ(r.exit_code, 1) << args.size();
    EXPECT_EQ(r.out, expected::could_not_open_tally()) << args.size();
    EXPECT_EQ(r.err, expected::said_line(refusal("cannot open C:\\" + name + "\\GFILES\\QUENDRIX.DAT"))) << args.size();
  }
  EXPECT_EQ(files_that_differ(tree_bytes(theirs), theirs_before), "");
  EXPECT_FALSE(file_exists(ours + "/GFILES/QUENDRIX.DAT"));
}

// As the message says, the folder DOSBox mounts: the board's own files.
TEST_F(EmulatorsFolderOnTheBoardsDrive, WithTheVariableItSuggestsRunsOnTheBoardsOwnFiles) {
  const std::map<std::string, std::string> env{{"QUENDRIX_DRIVE_C", "C:\\" + name + ".DOS\\DOSBOX\\C"}};
  const run_result r = run({"CALLERS.ANS", "RESET"}, env);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_bytes(ours + "/AFILES/CALLERS.ANS"), expected::fresh());
  EXPECT_EQ(files_that_differ(tree_bytes(theirs), theirs_before), "");
}

// The runner refuses to start with the same reason, and says where a
// scheduled task's runner takes its variables: nothing of Linux's service.
TEST_F(EmulatorsFolderOnTheBoardsDrive, TheRunnerRefusesToStartWithWindowsAdvice) {
  runner_process runner(ours);
  EXPECT_EQ(runner.wait().exit_code, 1);
  EXPECT_EQ(runner.log_lines(),
            std::vector<std::string>{
                refusal("cannot use the data directory C:\\" + name + "\\GFILES\\ that STATUS.DAT names") +
                " (for the scheduled task: SET it in the task's batch file, RUNNER.BAT in "
                "README.TXT, then end the task and run it again)"});
  EXPECT_EQ(files_that_differ(tree_bytes(theirs), theirs_before), "");
}

}  // namespace
}  // namespace quendrix::testing
