// Real faults during a run: a file-size limit (the write fails as on a full
// disk), read-only files and directories, missing directories. Each run must
// say so, exit with 1 and leave every file exactly as it was, with nothing
// left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/board.h"
#include "support/expected_screen.h"
#include "support/files.h"

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;

// Everything under the board: names and contents.
std::map<std::string, std::string> snapshot(const board& b) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(b.root())) {
    const std::string rel = fs::relative(e.path(), b.root()).string();
    files[rel] = e.is_regular_file() ? read_bytes(e.path().string()) : "<dir>";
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

std::string line_breaks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(b.reset().exit_code, 0);
    b.logon("Dark Rider", 17);
  }
  board b;
};

TEST_F(Faults, AFileSizeLimitDuringANormalRunChangesNothing) {
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 1000, {"LOGON1.ANS"});  // the new screen is 1511 bytes
  EXPECT_EQ(r.out, "\aCould not write the ANSI file.");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(snapshot(b), before);
  ASSERT_EQ(b.normal().exit_code, 0);  // and the call is recorded once the space is there
  EXPECT_EQ(b.screen().size(), 1511U);
}

TEST_F(Faults, AFileSizeLimitDuringAResetChangesNothing) {
  ASSERT_EQ(b.normal().exit_code, 0);
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 1000, {"LOGON1.ANS", "RESET"});  // 1383 bytes
  EXPECT_EQ(r.out, "\aCould not write the ANSI file.");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AFailedTallyWriteIsPutBack) {
  // A call without a logon writes only the tally; a damaged five-byte tally
  // (which has no log position, so the log is read from its start) and a
  // ten-byte limit make the 29-byte write fail partway.
  write_bytes(b.path("LOGS/SYSOP.LOG"), "   Logon failed\r\n");
  write_bytes(b.path("GFILES/QUENDRIX.DAT"), std::string("\x01\x02\x03\x04\x05", 5));
  const auto before = snapshot(b);
  const run_result r = run_with_size_limit(b, 10, {"LOGON1.ANS"});
  EXPECT_EQ(r.out, line_breaks(11) + "\aCould not write QUENDRIX.DAT");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AReadOnlyScreenIsNotWritten) {
  let_nobody_in(b);
  ::chmod(b.path("AFILES/LOGON1.ANS").c_str(), 0444);
  const auto before = snapshot(b);
  const run_result r = run_as_nobody(b, {"LOGON1.ANS"});
  EXPECT_EQ(r.out, "\aCould not open the ANSI file.");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

// As when the screen cannot be created, a reset still starts the new day in
// the tally: the board's next normal runs then count from today.
TEST_F(Faults, AResetOverAReadOnlyScreenResetsOnlyTheTally) {
  ASSERT_EQ(b.normal().exit_code, 0);
  const std::string screen_before = b.screen();
  let_nobody_in(b);
  ::chmod(b.path("AFILES/LOGON1.ANS").c_str(), 0444);
  const run_result r = run_as_nobody(b, {"LOGON1.ANS", "RESET"});
  EXPECT_EQ(r.out, "\aCannot open Output file.");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(b.screen(), screen_before);
  EXPECT_EQ(tally_from(b.tally()).loc, 0);
}

TEST_F(Faults, AReadOnlyScreenDirectoryIsNotWritten) {
  let_nobody_in(b);
  ::chmod(b.path("AFILES").c_str(), 0555);
  const auto before = snapshot(b);
  const run_result r = run_as_nobody(b, {"LOGON1.ANS"});
  EXPECT_EQ(r.out, "\aCould not write the ANSI file.");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AReadOnlyDataDirectory) {
  // The tally is written in place, so normal runs go on...
  let_nobody_in(b);
  ::chmod(b.path("GFILES").c_str(), 0555);
  const run_result normal = run_as_nobody(b, {"LOGON1.ANS"});
  EXPECT_EQ(normal.exit_code, 0) << normal.out << normal.err;
  EXPECT_EQ(b.screen().size(), 1511U);
  // ...but a first reset cannot create the tally file.
  ::chmod(b.path("GFILES").c_str(), 0777);
  fs::remove(b.path("GFILES/QUENDRIX.DAT"));
  ::chmod(b.path("GFILES").c_str(), 0555);
  const auto before = snapshot(b);
  const run_result reset = run_as_nobody(b, {"LOGON1.ANS", "RESET"});
  EXPECT_EQ(reset.out, "\aCould not open QUENDRIX.DAT");
  EXPECT_EQ(reset.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AMissingLogDirectory) {
  fs::remove_all(b.path("LOGS"));
  const auto before = snapshot(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, "\aCould not open SYSOP.LOG");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

TEST_F(Faults, AScreenThatIsADirectory) {
  fs::remove(b.path("AFILES/LOGON1.ANS"));
  fs::create_directory(b.path("AFILES/LOGON1.ANS"));
  const auto before = snapshot(b);
  const run_result normal = b.normal();
  EXPECT_EQ(normal.out, "\aCould not open the ANSI file.");
  EXPECT_EQ(normal.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
  const run_result reset = b.reset();
  EXPECT_EQ(reset.out, "\aCannot open Output file.");
  EXPECT_EQ(reset.exit_code, 1);
  EXPECT_TRUE(fs::is_directory(b.path("AFILES/LOGON1.ANS")));
}

TEST_F(Faults, ALogThatIsADirectory) {
  fs::remove(b.path("LOGS/SYSOP.LOG"));
  fs::create_directory(b.path("LOGS/SYSOP.LOG"));
  const auto before = snapshot(b);
  const run_result r = b.normal();
  EXPECT_EQ(r.out, "\aCould not open SYSOP.LOG");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(snapshot(b), before);
}

}  // namespace
}  // namespace quendrix::testing
