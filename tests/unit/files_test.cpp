// Files replaced whole, and the lock that keeps runs on one board apart.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/case_name.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::platform {
namespace {

using testing::read_bytes;
using testing::temp_dir;
using testing::write_bytes;

std::size_t entries(const std::string& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(Replacement, PutsTheNewContentInPlaceKeepingThePermissionBits) {
  temp_dir dir;
  const std::string target = dir / "LOGON1.ANS";
  write_bytes(target, "old");
  ::chmod(target.c_str(), 0640);
  auto r = replacement::beside(target);
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->write("new content"));
  EXPECT_EQ(read_bytes(target), "old");  // nothing shows before the commit
  ASSERT_FALSE(r->commit());
  EXPECT_EQ(read_bytes(target), "new content");
  struct stat st {};
  ::stat(target.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640U);
  EXPECT_EQ(entries(dir.path()), 1U);
}

TEST(Replacement, LeftUncommittedLeavesNothingBehind) {
  temp_dir dir;
  const std::string target = dir / "LOGON1.ANS";
  write_bytes(target, "old");
  {
    auto r = replacement::beside(target);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->write("half"));
  }
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(entries(dir.path()), 1U);
}

TEST(Replacement, CreatesAFileThatDidNotExist) {
  temp_dir dir;
  auto r = replacement::beside(dir / "NEW.ANS");
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->write("x"));
  ASSERT_FALSE(r->commit());
  EXPECT_EQ(read_bytes(dir / "NEW.ANS"), "x");
}

TEST(Replacement, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  temp_dir dir;
  ::mkdir((dir / "art").c_str(), 0777);
  write_bytes(dir / "art/real.ans", "old");
  ASSERT_EQ(::symlink((dir / "art/real.ans").c_str(), (dir / "LOGON1.ANS").c_str()), 0);
  auto r = replacement::beside(dir / "LOGON1.ANS");
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->write("new"));
  ASSERT_FALSE(r->commit());
  struct stat st {};
  ::lstat((dir / "LOGON1.ANS").c_str(), &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_bytes(dir / "art/real.ans"), "new");
}

TEST(Replacement, RefusesADirectoryAndAMissingDirectory) {
  temp_dir dir;
  ::mkdir((dir / "LOGON1.ANS").c_str(), 0777);
  auto r = replacement::beside(dir / "LOGON1.ANS");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().reason, std::strerror(EISDIR));
  EXPECT_FALSE(replacement::beside(dir / "missing/LOGON1.ANS"));
}

TEST(OpenModes, ADirectoryIsNotAFile) {
  temp_dir dir;
  EXPECT_FALSE(open_for_reading(dir.path()));
  EXPECT_FALSE(open_for_update(dir.path()));
  EXPECT_FALSE(open_for_reading(dir / "missing"));
}

TEST(ReadAt, IsAsMuchAsTheFileHoldsUpToTheRecord) {
  temp_dir dir;
  write_bytes(dir / "f", "abcdef");
  auto f = open_for_reading(dir / "f");
  ASSERT_TRUE(f);
  auto four = read_at(*f, 0, 4);
  auto ten = read_at(*f, 0, 10);
  auto past = read_at(*f, 4, 10);
  ASSERT_TRUE(four && ten && past);
  EXPECT_EQ(*four, "abcd");
  EXPECT_EQ(*ten, "abcdef");
  EXPECT_EQ(*past, "ef");
}

// fcntl locks belong to processes, so the other run is a child process.
TEST(Lock, ASecondRunWaitsAndGivesUpAfterItsPatience) {
  temp_dir dir;
  const std::string path = dir / "QUENDRIX.DAT";
  write_bytes(path, std::string(20, '\0'));
  auto mine = open_for_update(path);
  ASSERT_TRUE(mine);
  ASSERT_FALSE(lock_exclusively(*mine, std::chrono::milliseconds(0)));

  const pid_t child = ::fork();
  if (child == 0) {
    auto theirs = open_for_update(path);
    const auto got = lock_exclusively(*theirs, std::chrono::milliseconds(200));
    ::_exit(got && got->reason == lock_held_elsewhere && got->host_path == path ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Lock, FollowsTheFileWhenTheNameWasGivenToANewOne) {
  temp_dir dir;
  const std::string path = dir / "QUENDRIX.DAT";
  write_bytes(path, "old");
  auto f = open_for_update(path);
  ASSERT_TRUE(f);
  write_bytes(dir / "new", "new");
  ASSERT_EQ(::rename((dir / "new").c_str(), path.c_str()), 0);
  ASSERT_FALSE(lock_exclusively(*f, std::chrono::milliseconds(0)));
  auto bytes = read_at(*f, 0, 3);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "new");
}

// Sources whose reads fail, as a disk with a bad sector does: a descriptor
// of a directory (EISDIR) and one opened only for writing (EBADF).
struct failing_source {
  const char* what;
  std::function<file(const temp_dir&)> open;
  int error;
};

class FailingRead : public ::testing::TestWithParam<failing_source> {};

TEST_P(FailingRead, IsReportedAndNeverLooksLikeAShortFile) {
  const failing_source& c = GetParam();
  temp_dir dir;
  write_bytes(dir / "f", "abcdef");
  const file f = c.open(dir);
  ASSERT_TRUE(f.is_open());

  ASSERT_FALSE(f.path().empty());

  auto prefix = read_at(f, 0, 4);
  ASSERT_FALSE(prefix);
  EXPECT_EQ(prefix.error().reason, std::strerror(c.error));
  EXPECT_EQ(prefix.error().host_path, f.path());

  auto whole = read_whole(f);
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().reason, std::strerror(c.error));
  EXPECT_EQ(whole.error().host_path, f.path());

  std::uint8_t buffer[8];
  auto some = read_some(f, buffer);
  ASSERT_FALSE(some);
  EXPECT_EQ(some.error().reason, std::strerror(c.error));
  EXPECT_EQ(some.error().host_path, f.path());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sources, FailingRead,
    ::testing::Values(failing_source{"a directory",
                                     [](const temp_dir& d) {
                                       return file(::open(d.path().c_str(), O_RDONLY), d.path());
                                     },
                                     EISDIR},
                      failing_source{"a file open only for writing",
                                     [](const temp_dir& d) { return file(::open((d / "f").c_str(), O_WRONLY), d / "f"); },
                                     EBADF}),
    testing::case_name());
// clang-format on

// Only regular files are the board's files; opening anything else never
// waits (a FIFO without a writer) and says what it found.
struct odd_file {
  const char* what;
  std::function<void(const std::string&)> make;
  const char* reason;
};

class NotRegular : public ::testing::TestWithParam<odd_file> {};

TEST_P(NotRegular, IsRefusedByEveryOpen) {
  const odd_file& c = GetParam();
  temp_dir dir;
  const std::string path = dir / "SYSOP.LOG";
  c.make(path);
  auto reading = open_for_reading(path);
  auto update = open_for_update(path);
  auto replacing = replacement::beside(path);
  ASSERT_FALSE(reading);
  ASSERT_FALSE(update);
  ASSERT_FALSE(replacing);
  EXPECT_EQ(reading.error().reason, c.reason);
  EXPECT_EQ(update.error().reason, c.reason);
  EXPECT_EQ(replacing.error().reason, c.reason);
  EXPECT_EQ(reading.error().host_path, path);
  EXPECT_EQ(entries(dir.path()), 1U);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotRegular,
    ::testing::Values(odd_file{"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); },
                               "Is a named pipe (FIFO), not a regular file"},
                      odd_file{"a link to a device",
                               [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
                               "Is a character device, not a regular file"},
                      odd_file{"a directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0777), 0); },
                               "Is a directory"}),
    testing::case_name());
// clang-format on

// The new file is QDXnnnnn.TMP beside the target, whatever the target's
// name: a name of 255 bytes has no room for a suffix.
TEST(Replacement, IsWrittenUnderAShortNameOfItsOwnBesideTheTarget) {
  temp_dir dir;
  const std::string name = std::string(251, 'N') + ".ANS";
  const std::string target = dir / name;
  write_bytes(target, "old");
  auto r = replacement::beside(target);
  ASSERT_TRUE(r) << r.error().reason;
  const std::string temp = r->temp_path();
  ASSERT_EQ(temp.rfind(dir.path() + "/", 0), 0U) << temp;
  const std::string temp_name = temp.substr(dir.path().size() + 1);
  ASSERT_EQ(temp_name.size(), 12U) << temp_name;
  EXPECT_EQ(temp_name.substr(0, 3), "QDX");
  EXPECT_EQ(temp_name.substr(8), ".TMP");
  for (const char c : temp_name.substr(3, 5)) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << c;
  ASSERT_FALSE(r->write("new"));
  ASSERT_FALSE(r->commit());
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_EQ(entries(dir.path()), 1U);
}

}  // namespace
}  // namespace quendrix::platform
