// The Windows side of the board's files: replacement in one step, a screen
// that another program holds open, a directory held in place, the lock that keeps runs apart while the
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
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "platform/directory.h"
#include "platform/dospath.h"
#include "platform/durable.h"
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

directory opened(const std::string& path) {
  auto d = directory::open(path);
  EXPECT_TRUE(d) << d.error().describe();
  return *d;
}

// A new version written beside the old one and renamed over it.
std::optional<failure> replace(const directory& d, const std::string& name, const std::string& bytes) {
  auto old = d.open_for_update(name, links::refuse);
  auto made = durable::new_file::create(d, old ? &*old : nullptr);
  if (!made) return made.error();
  old = failure{};
  if (auto why = made->write(bytes)) return why;
  if (auto why = made->flush()) return why;
  if (auto why = durable::wait_until_replaceable(d, name)) return why;
  if (auto why = durable::rename(d, made->name(), name, durable::then_flush::yes)) return why;
  made->hand_over();
  return std::nullopt;
}

TEST(WindowsReplacement, PutsTheNewContentInPlaceInOneStep) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  const directory d = opened(dir / "");
  auto made = durable::new_file::create(d, nullptr);
  ASSERT_TRUE(made) << made.error().describe();
  ASSERT_FALSE(made->write("new content"));
  ASSERT_FALSE(made->flush());
  EXPECT_EQ(read_file(target), "old");  // nothing shows before the rename
  ASSERT_FALSE(durable::rename(d, made->name(), "LOGON1.ANS", durable::then_flush::yes));
  made->hand_over();
  EXPECT_EQ(read_file(target), "new content");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, LeftUnrenamedLeavesNothingBehind) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  {
    auto made = durable::new_file::create(opened(dir / ""), nullptr);
    ASSERT_TRUE(made);
    ASSERT_FALSE(made->write("half"));
  }
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, WaitsForAScreenHeldOpenAndThenReplacesIt) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  const directory d = opened(dir / "");
  HANDLE shown = hold_open(target);
  ASSERT_NE(shown, INVALID_HANDLE_VALUE);
  // The caller's download ends a second later.
  std::thread caller([shown] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ::CloseHandle(shown);
  });
  const auto why = replace(d, "LOGON1.ANS", "new");
  caller.join();
  EXPECT_FALSE(why) << why->describe();
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, GivesUpOnAScreenHeldOpenTooLongAndChangesNothing) {
  scratch dir;
  const std::string target = dir / "LOGON1.ANS";
  write_file(target, "old");
  const directory d = opened(dir / "");
  HANDLE shown = hold_open(target);
  ASSERT_NE(shown, INVALID_HANDLE_VALUE);
  // Neither a run's opening of the screen to write it nor its replacement
  // gets past a screen shown for longer than it takes to send.
  const auto opened_to_write = d.open_for_update("LOGON1.ANS", links::refuse);
  const auto replaced = durable::wait_until_replaceable(d, "LOGON1.ANS");
  ::CloseHandle(shown);
  ASSERT_FALSE(opened_to_write);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(opened_to_write.error().host_path, target);
  EXPECT_EQ(replaced->reason, "another program holds it open");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(dir.entries(), 1U);
}

TEST(WindowsReplacement, RefusesADirectoryAndANameLongerThanWindowsHolds) {
  scratch dir;
  fs::create_directory(dir / "LOGON1.ANS");
  const directory d = opened(dir / "");
  auto as_file = d.open_for_update("LOGON1.ANS", links::refuse);
  ASSERT_FALSE(as_file);
  EXPECT_EQ(as_file.error().reason, "Is a directory");
  EXPECT_EQ(*d.kind_of("LOGON1.ANS"), entry_kind::directory);
  EXPECT_EQ(dir.entries(), 1U);
}

// The run stays in the directory it opened: while it holds it, nobody
// renames it away and puts another in its place.
TEST(WindowsDirectory, IsHeldInPlaceWhileTheRunWorksInIt) {
  scratch dir;
  fs::create_directory(dir / "AFILES");
  write_file(dir / "AFILES\\LOGON1.ANS", "the board's");
  {
    const directory d = opened(dir / "AFILES");
    EXPECT_FALSE(
        ::MoveFileExW(fs::path(dir / "AFILES").wstring().c_str(), fs::path(dir / "AFILES.OLD").wstring().c_str(), 0));
    EXPECT_TRUE(d.is_at(dir / "AFILES"));
    EXPECT_EQ(*d.find("logon1.ans"), std::optional<std::string>("LOGON1.ANS"));
  }
  EXPECT_TRUE(
      ::MoveFileExW(fs::path(dir / "AFILES").wstring().c_str(), fs::path(dir / "AFILES.OLD").wstring().c_str(), 0));
}

TEST(WindowsLock, ASecondRunWaitsGivesUpAndCanStillReadTheTally) {
  scratch dir;
  write_file(dir / "QUENDRIX.DAT", std::string(20, '\x07'));
  const directory d = opened(dir / "");
  auto mine = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(mine);
  ASSERT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *mine, std::chrono::milliseconds(0)));
  // Windows locks are per handle: a second handle is a second run.
  auto theirs = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(theirs);
  const auto got = lock_exclusively(d, "QUENDRIX.DAT", *theirs, std::chrono::milliseconds(200));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->reason, lock_held_elsewhere);
  auto bytes = read_at(*theirs, 0, 20);
  ASSERT_TRUE(bytes) << bytes.error().describe();
  EXPECT_EQ(*bytes, std::string(20, '\x07'));
}

// A look at the lock through a handle open for reading only: another
// handle's lock is seen, and the look leaves the lock as it found it.
TEST(WindowsLock, IsSeenHeldElsewhereWithoutKeepingIt) {
  scratch dir;
  write_file(dir / "QUENDRIX.DAT", "tally");
  const directory d = opened(dir / "");
  auto looking = d.open_for_reading("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(looking);
  auto free_now = locked_elsewhere(*looking);
  ASSERT_TRUE(free_now) << free_now.error().describe();
  EXPECT_FALSE(*free_now);
  {
    auto theirs = d.open_for_update("QUENDRIX.DAT", links::refuse);
    ASSERT_TRUE(theirs);
    ASSERT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *theirs, std::chrono::milliseconds(0)));
    auto held = locked_elsewhere(*looking);
    ASSERT_TRUE(held) << held.error().describe();
    EXPECT_TRUE(*held);
  }
  auto mine = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(mine);
  EXPECT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *mine, std::chrono::milliseconds(0)));
}

TEST(WindowsLock, IsFreeAgainOnceTheHolderCloses) {
  scratch dir;
  write_file(dir / "QUENDRIX.DAT", "tally");
  const directory d = opened(dir / "");
  {
    auto mine = d.open_for_update("QUENDRIX.DAT", links::refuse);
    ASSERT_TRUE(mine);
    ASSERT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *mine, std::chrono::milliseconds(0)));
  }
  auto next = d.open_for_update("QUENDRIX.DAT", links::refuse);
  ASSERT_TRUE(next);
  EXPECT_FALSE(lock_exclusively(d, "QUENDRIX.DAT", *next, std::chrono::milliseconds(0)));
}

const environment nothing_set = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };

// The letter of the drive the current directory is on.
char current_letter() {
  const wchar_t letter = fs::current_path().wstring().at(0);
  return static_cast<char>(letter >= L'a' && letter <= L'z' ? letter - L'a' + L'A' : letter);
}

// A drive Windows has other than `not_this`, if any.
std::optional<char> another_drive(char not_this) {
  const DWORD drives = ::GetLogicalDrives();
  for (char letter = 'C'; letter <= 'Z'; ++letter)
    if (letter != not_this && (drives & (DWORD{1} << (letter - 'A'))) != 0) return letter;
  return std::nullopt;
}

// Each case starts in a directory of its own and goes back at its end.
class WindowsDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = fs::current_path();
    fs::current_path(dir / "");
  }
  void TearDown() override { fs::current_path(before_); }
  scratch dir;

 private:
  fs::path before_;
};

TEST_F(WindowsDrives, AnUnmappedLetterIsWindowsOwnDriveWhenTheBoardIsOnIt) {
  const std::string here(1, current_letter());
  for (const std::string& path : {here + ":\\NOSUCH\\GFILES\\QUENDRIX.DAT", here + ":\\"}) {
    auto p = host_path(path, nothing_set);
    ASSERT_TRUE(p) << path << ": " << p.error().describe();
    EXPECT_EQ(*p, path);
  }
  // In lower case the letter is the same drive.
  const std::string lower(1, static_cast<char>(here[0] - 'A' + 'a'));
  auto p = host_path(lower + ":\\NOSUCH\\X", nothing_set);
  ASSERT_TRUE(p) << p.error().describe();
  EXPECT_EQ(*p, here + ":\\NOSUCH\\X");
}

// Started in D:\DOSBOX\C\TG with paths that say C:\TG\, the emulator's
// drive C: is meant: Windows' own C:\TG may hold another board, which a run
// must never take for this one. Both ways round: from this drive to
// another, and from another to this one.
TEST_F(WindowsDrives, AnUnmappedLetterOfAnotherDriveIsRefusedNamingItsVariable) {
  const char mine = current_letter();
  const std::optional<char> other = another_drive(mine);
  if (!other) GTEST_SKIP() << "Windows has no drive but " << mine << ":";
  for (const auto& [board, drive] : {std::pair{mine, *other}, std::pair{*other, mine}}) {
    fs::current_path(std::string(1, board) + ":\\");
    const std::string path = std::string(1, drive) + ":\\TG\\STATUS.DAT";
    auto p = host_path(path, nothing_set);
    ASSERT_FALSE(p) << path << " from " << board << ": " << *p;
    EXPECT_EQ(p.error().dos_path, path);
    const std::string d(1, drive);
    EXPECT_EQ(p.error().reason, "drive " + d + ": is not mapped; set QUENDRIX_DRIVE_" + d +
                                    " to the folder the emulator mounts as " + d + ":, or to " + d +
                                    ":\\ for Windows' drive " + d + ": (only the board's own drive, " +
                                    std::string(1, board) + ":, needs none)");
  }
}

// DOSBox's folder on the board's own drive: started in ...\DOSBOX\C\TG
// with STATUS.DAT's paths under C:\TG\ and no QUENDRIX_DRIVE_C, the paths
// are the emulator's drive, and Windows' own C:\TG, which may hold another
// board, is never taken for them: the run stops, naming the variable and
// the value the board's directory gives. A board whose folders lie in its
// directory or elsewhere on the drive, or whose drive is mapped, goes on.
TEST_F(WindowsDrives, PathsOfAFolderTheBoardsDirectoryEndsWithAreTheEmulatorsDrive) {
  fs::create_directories(dir / "DOSBOX\\C\\TG\\GFILES");
  fs::current_path(dir / "DOSBOX\\C\\TG");
  const std::string here = fs::current_path().string();  // C:\...\DOSBOX\C\TG
  const std::string d(1, current_letter());
  const std::string mounted = here.substr(0, here.size() - 3);  // C:\...\DOSBOX\C
  const std::string board_below_root = here.substr(2);          // \...\DOSBOX\C\TG
  for (const std::string& path :
       {d + ":\\TG\\GFILES\\", std::string("\\TG\\GFILES\\"), d + ":\\tg\\AFILES\\CALLERS.ANS"}) {
    auto p = host_path(path, nothing_set);
    ASSERT_FALSE(p) << path << ": " << *p;
    EXPECT_EQ(p.error().dos_path, path);
    const std::string folder = d + ":\\" + path.substr(path.find('\\') + 1, 2);
    EXPECT_EQ(p.error().reason,
              "drive " + d + ": is not mapped, and the board's directory " + here + " is not " + folder +
                  " but ends with \\TG, as if an emulator mounted " + mounted + " as its drive " + d +
                  ":; Windows' own " + folder + " may be another board's; set QUENDRIX_DRIVE_" + d + "=" + mounted +
                  " (or QUENDRIX_DRIVE_" + d + "=" + d + ":\\ if Windows' own " + folder + " is meant)")
        << path;
  }
  // As the message says: the folder DOSBox mounts, or the drive itself.
  for (const auto& [value, want] :
       {std::pair{mounted, here + "\\GFILES\\"}, std::pair{d + ":\\", d + ":\\TG\\GFILES\\"}}) {
    const environment env = [&](const std::string& name) -> std::optional<std::string> {
      if (name == "QUENDRIX_DRIVE_" + d) return value;
      return std::nullopt;
    };
    auto p = host_path(d + ":\\TG\\GFILES\\", env);
    ASSERT_TRUE(p) << value << ": " << p.error().describe();
    EXPECT_EQ(*p, want) << value;
  }
  // The board's own folders, a folder elsewhere on its drive, and a path
  // from the board's directory are the drive's as they were.
  for (const std::string& path :
       {d + ":" + board_below_root + "\\GFILES\\", d + ":\\LOGS\\", d + ":GFILES\\", d + ":\\DOSBOX\\X\\"}) {
    auto p = host_path(path, nothing_set);
    ASSERT_TRUE(p) << path << ": " << p.error().describe();
  }
}

// A native board with its art on another drive maps it once.
TEST_F(WindowsDrives, AnotherDriveMappedToItselfIsThatDrive) {
  const char mine = current_letter();
  const std::optional<char> other = another_drive(mine);
  if (!other) GTEST_SKIP() << "Windows has no drive but " << mine << ":";
  const std::string d(1, *other);
  const environment env = [d](const std::string& name) -> std::optional<std::string> {
    if (name == "QUENDRIX_DRIVE_" + d) return d + ":\\";
    return std::nullopt;
  };
  auto p = host_path(d + ":\\ART\\CALLERS.ANS", env);
  ASSERT_TRUE(p) << p.error().describe();
  EXPECT_EQ(*p, d + ":\\ART\\CALLERS.ANS");
}

// Blanks around the value, as cmd's "set QUENDRIX_DRIVE_C=D:\DOSBOX\C && ..."
// leaves one, are not part of the folder.
TEST_F(WindowsDrives, AMappingStillOverridesTheDriveWithBlanksAroundIt) {
  fs::create_directory(dir / "TG");
  for (const std::string& root : {dir / "", dir / "" + " ", " \t" + dir / "" + "\t "}) {
    const environment env = [root](const std::string& name) -> std::optional<std::string> {
      if (name == "QUENDRIX_DRIVE_C") return root;
      return std::nullopt;
    };
    auto p = host_path("C:\\TG\\LASTON.DAT", env);
    ASSERT_TRUE(p) << "[" << root << "] " << p.error().describe();
    EXPECT_EQ(*p, dir / "TG\\LASTON.DAT") << "[" << root << "]";
  }
}

// Started in the scratch directory: its drive is then the board's own.
class WindowsNames : public WindowsDrives {};

TEST_F(WindowsNames, ACodePage437NameIsTheSameLetterInWindows) {
  // 0x81 is u with diaeresis in code page 437.
  const std::string dos = dir / "" + "M\x81SIK.ANS";  // bytes, as STATUS.DAT holds them
  auto host = host_path(dos, nothing_set);
  ASSERT_TRUE(host) << host.error().describe();
  const auto slash = host->find_last_of("\\/");
  const directory d = opened(host->substr(0, slash));
  auto made = durable::create(d, host->substr(slash + 1), durable::openers::everyone);
  ASSERT_TRUE(made && *made);
  (*made)->name.keep();
  std::wstring names;
  for (const auto& e : fs::directory_iterator(fs::path(dir / ""))) names += e.path().filename().wstring() + L" ";
  EXPECT_EQ(names, L"M\u00FCSIK.ANS ") << *host;
}

}  // namespace
}  // namespace quendrix::platform
