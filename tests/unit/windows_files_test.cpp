// The Windows side of the board's files: replacement in one step, a screen
// that another program holds open, the lock that keeps runs apart while the
// tally stays readable, and DOS names and drives as Windows has them. Built
// only for Windows; it runs under wine in the test command.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/dospath.h"
#include "platform/files.h"

namespace quendrix::platform {
namespace {

namespace fs = std::filesystem;

class scratch {
 public:
  scratch() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("quendrix-test-" + std::to_string(random()));
    fs::create_directories(dir_);
  }
  ~scratch() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  scratch(const scratch&) = delete;
  scratch& operator=(const scratch&) = delete;

  [[nodiscard]] std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
  [[nodiscard]] std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

 private:
  fs::path dir_;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The target opened as a DOS emulator showing a screen opens it: for
// reading, sharing reading alone, so that it can be neither written nor
// renamed over while it is open.
HANDLE hold_open(const std::string& path) {
  return ::CreateFileW(fs::path(path).wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(WindowsReplacement, PutsTheNewContentInPlaceInOneStep) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  auto r = replacement::beside(target);
  ASSERT_TRUE(r) << r.error().describe();
  ASSERT_FALSE(r->write("new content"));
  EXPECT_EQ(read_file(target), "old");  // nothing shows before the commit
  ASSERT_FALSE(r->commit());
  EXPECT_EQ(read_file(target), "new content");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, LeftUncommittedLeavesNothingBehind) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  {
    auto r = replacement::beside(target);
    ASSERT_TRUE(r);
    ASSERT_FALSE(r->write("half"));
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, WaitsForAScreenHeldOpenAndThenReplacesIt) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  auto r = replacement::beside(target);
  ASSERT_TRUE(r);
  ASSERT_FALSE(r->write("new"));
  HANDLE shown = hold_open(target);
  ASSERT_NE(shown, INVALID_HANDLE_VALUE);
  // The caller's download ends a second later.
  std::thread caller([shown] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::CloseHandle(shown);
  });
  const auto made_durable = r->make_durable();
  const auto committed = r->commit();
  caller.join();
  EXPECT_FALSE(made_durable) << made_durable->describe();
  EXPECT_FALSE(committed) << committed->describe();
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, GivesUpOnAScreenHeldOpenTooLongAndChangesNothing) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  HANDLE shown = hold_open(target);
  ASSERT_NE(shown, INVALID_HANDLE_VALUE);
  // Neither a run's opening of the screen to write it nor a new screen
  // beside it gets past a screen shown for longer than it takes to send.
  const auto opened = open_for_update(target);
  const auto r = replacement::beside(target);
  ::CloseHandle(shown);
  ASSERT_FALSE(opened);
  ASSERT_FALSE(r);
  EXPECT_EQ(opened.error().host_path, target);
  EXPECT_EQ(r.error().reason, "another program holds it open");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, RefusesADirectoryAndANameLongerThanWindowsHolds) {
  scratch dir;
  fs::create_directory(dir / "LOGON1.ANS");
  auto r = replacement::beside(dir / "LOGON1.ANS");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().reason, "Is a directory");
  auto longer = replacement::beside(dir / (std::string(253, 'L') + ".ANS"));
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().reason, "File name too long");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsLock, ASecondRunWaitsGivesUpAndCanStillReadTheTally) {
  scratch dir;
  const std::string path = dir / "QUENDRIX.DAT";
  write_file(path, std::string(20, '\x07'));
  auto mine = open_for_update(path);
  ASSERT_TRUE(mine);
  ASSERT_FALSE(lock_exclusively(*mine, std::chrono::milliseconds(0)));
  // Windows locks are per handle: a second handle is a second run.
  auto theirs = open_for_update(path);
  ASSERT_TRUE(theirs);
  const auto got = lock_exclusively(*theirs, std::chrono::milliseconds(200));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->reason, lock_held_elsewhere);
  auto bytes = read_at(*theirs, 0, 20);
  ASSERT_TRUE(bytes) << bytes.error().describe();
  EXPECT_EQ(*bytes, std::string(20, '\x07'));
}

TEST(WindowsLock, IsFreeAgainOnceTheHolderCloses) {
  scratch dir;
  const std::string path = dir / "QUENDRIX.DAT";
  write_file(path, "tally");
  {
    auto mine = open_for_update(path);
    ASSERT_TRUE(mine);
    ASSERT_FALSE(lock_exclusively(*mine, std::chrono::milliseconds(0)));
  }
  auto next = open_for_update(path);
  ASSERT_TRUE(next);
  EXPECT_FALSE(lock_exclusively(*next, std::chrono::milliseconds(0)));
}

const environment nothing_set = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };

TEST(WindowsDrives, AnUnmappedDriveIsThatWindowsDrive) {
  auto p = host_path("C:\\NOSUCH\\GFILES\\QUENDRIX.DAT", nothing_set);
  ASSERT_TRUE(p) << p.error().describe();
  EXPECT_EQ(*p, "C:\\NOSUCH\\GFILES\\QUENDRIX.DAT");
}

TEST(WindowsDrives, AMappingStillOverridesTheDrive) {
  scratch dir;
  fs::create_directory(dir / "TG");
  const std::string root = dir / "";
  const environment env = [root](const std::string& name) -> std::optional<std::string> {
    if (name == "QUENDRIX_DRIVE_C") return root;
    return std::nullopt;
  };
  auto p = host_path("C:\\TG\\LASTON.DAT", env);
  ASSERT_TRUE(p) << p.error().describe();
  EXPECT_EQ(*p, dir / "TG\\LASTON.DAT");
}

TEST(WindowsNames, ACodePage437NameIsTheSameLetterInWindows) {
  scratch dir;
  // 0x81 is u with diaeresis in code page 437.
  const std::string dos = dir / "" + "M\x81SIK.ANS";  // bytes, as STATUS.DAT holds them
  auto host = host_path(dos, nothing_set);
  ASSERT_TRUE(host) << host.error().describe();
  auto r = replacement::beside(*host);
  ASSERT_TRUE(r) << r.error().describe();
  ASSERT_FALSE(r->write("x"));
  ASSERT_FALSE(r->commit());
  std::wstring names;
  for (const auto& e : fs::directory_iterator(fs::path(dir / ""))) names += e.path().filename().wstring() + L" ";
  EXPECT_EQ(names, L"M\u00FCSIK.ANS ") << *host;
}

}  // namespace
}  // namespace quendrix::platform
