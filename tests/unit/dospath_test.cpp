// Telegard's DOS paths found on this host.
#include "platform/dospath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::platform {
namespace {

using testing::temp_dir;
using testing::write_bytes;

environment drives(std::map<std::string, std::string> vars) {
  return [vars](const std::string& name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

class DosPath : public ::testing::Test {
 protected:
  void SetUp() override {
    ::mkdir((dir / "tg").c_str(), 0777);
    ::mkdir((dir / "tg/gfiles").c_str(), 0777);
    write_bytes(dir / "tg/gfiles/laston.dat", "");
    write_bytes(dir / "tg/gfiles/STATUS.DAT", "");
  }
  temp_dir dir;
  environment c_drive = drives({{"QUENDRIX_DRIVE_C", dir.path()}});
};

TEST_F(DosPath, ADriveLetterIsTheDirectoryItIsMappedTo) {
  auto host = host_path("C:\\TG\\GFILES\\LASTON.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat");
}

TEST_F(DosPath, ALowerCaseDriveLetterIsTheSameDrive) {
  auto host = host_path("c:\\tg\\gfiles\\status.dat", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/STATUS.DAT");
}

TEST_F(DosPath, ADriveRelativePathStartsAtTheDrivesRoot) {
  auto host = host_path("C:TG\\GFILES\\LASTON.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat");
}

TEST_F(DosPath, ANewFileKeepsTheNameAsWritten) {
  auto host = host_path("C:\\TG\\GFILES\\QUENDRIX.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/QUENDRIX.DAT");
  auto deeper = host_path("C:\\TG\\NEW\\SUB\\X.ANS", c_drive);
  ASSERT_TRUE(deeper);
  EXPECT_EQ(*deeper, dir / "tg/NEW/SUB/X.ANS");
}

TEST_F(DosPath, AnUnmappedDriveHasNoHostPathAndSaysWhy) {
  auto host = host_path("D:\\TG\\LASTON.DAT", c_drive);
  ASSERT_FALSE(host);
  EXPECT_EQ(host.error().reason, "drive D: is not mapped; set QUENDRIX_DRIVE_D");
  EXPECT_EQ(host.error().dos_path, "D:\\TG\\LASTON.DAT");
  auto empty = host_path("C:\\X", drives({{"QUENDRIX_DRIVE_C", ""}}));
  EXPECT_FALSE(empty);
}

TEST_F(DosPath, ARelativePathIsFoundFromTheCurrentDirectory) {
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  auto host = host_path("TG\\GFILES\\LASTON.DAT", c_drive);
  auto bare = host_path("tg\\GFILES\\", c_drive);
  auto none = host_path("", c_drive);
  ASSERT_EQ(::chdir(before.c_str()), 0);
  ASSERT_TRUE(host && bare && none);
  EXPECT_EQ(*host, "tg/gfiles/laston.dat");
  EXPECT_EQ(*bare, "tg/gfiles/");
  EXPECT_EQ(*none, "");
}

TEST_F(DosPath, AnExactNameIsTakenBeforeOneInAnotherCase) {
  ::mkdir((dir / "tg/GFILES").c_str(), 0777);
  auto host = host_path("C:\\TG\\GFILES\\X", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/GFILES/X");
}

TEST_F(DosPath, OfSeveralNamesInOtherCasesTheFirstInByteOrderIsTaken) {
  ::mkdir((dir / "tg/Gfiles").c_str(), 0777);
  auto host = host_path("C:\\TG\\GFILeS\\X", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/Gfiles/X");
}

TEST_F(DosPath, ARootedPathWithoutADriveIsRootedHere) {
  auto host = host_path("\\" + dir.path().substr(1) + "\\TG\\GFILES\\LASTON.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat");
}

}  // namespace
}  // namespace quendrix::platform
