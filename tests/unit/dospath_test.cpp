// Telegard's DOS paths found on this host.
#include "platform/dospath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "support/case_name.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::platform {
namespace {

using testing::temp_dir;
using testing::write_bytes;

// Checks how host_path turns a DOS path into one on this host, spelling the parts that exist as
// the disk has them. Settings reach it as a function from a variable's name to its value, and this
// helper builds one from a map, so the process's real environment plays no part. The fixtures lay
// out a small tree in a temporary directory, and the mapped drives point into it. The current
// directory is an input too: tests that change it do so before calling host_path and put it back,
// because the whole process shares it.
environment drives(std::map<std::string, std::string> vars) {
  // The map is captured by copy because the returned function outlives the parameter. A missing
  // variable gives nullopt, one set to nothing an empty string.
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
    // One name is in small letters and the next in capitals, and the tests ask for each in the
    // other case, so a result spelled as on disk shows that the directory was searched.
    write_bytes(dir / "tg/gfiles/laston.dat", "");
    write_bytes(dir / "tg/gfiles/STATUS.DAT", "");
  }
  temp_dir dir;
  // Stands after dir because members are initialized in the order they are declared, and this one
  // reads dir.path().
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
  // Without a backslash after the colon the path counts from the board's directory if that is on
  // C:. The test runs outside the mapped tree, so TG is looked for at the drive's root.
  auto host = host_path("C:TG\\GFILES\\LASTON.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat");
}

TEST_F(DosPath, ANewFileKeepsTheNameAsWritten) {
  auto host = host_path("C:\\TG\\GFILES\\QUENDRIX.DAT", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/QUENDRIX.DAT");
  // From NEW on nothing exists, so NEW, SUB and X.ANS stay in capitals, while TG above them still
  // becomes tg.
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

// cmd's "set QUENDRIX_DRIVE_C=D:\DOSBOX\C && ..." keeps the blank before
// "&&"; a sysop's file of settings may have one anywhere.
TEST_F(DosPath, BlanksAroundAMappingAreDropped) {
  for (const std::string& value : {dir.path() + " ", " " + dir.path(), "\t " + dir.path() + " \t"}) {
    auto host = host_path("C:\\TG\\GFILES\\LASTON.DAT", drives({{"QUENDRIX_DRIVE_C", value}}));
    ASSERT_TRUE(host) << "[" << value << "] " << host.error().reason;
    EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat") << "[" << value << "]";
  }
  // A value of nothing but blanks is empty once they are dropped, and gives the same reason as a
  // drive that was not set at all.
  for (const std::string value : {" ", "\t", " \t "}) {
    auto host = host_path("C:\\TG\\GFILES\\LASTON.DAT", drives({{"QUENDRIX_DRIVE_C", value}}));
    ASSERT_FALSE(host) << "[" << value << "] " << *host;
    EXPECT_EQ(host.error().reason, "drive C: is not mapped; set QUENDRIX_DRIVE_C") << "[" << value << "]";
  }
}

TEST_F(DosPath, ARelativePathIsFoundFromTheCurrentDirectory) {
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  auto host = host_path("TG\\GFILES\\LASTON.DAT", c_drive);
  auto bare = host_path("tg\\GFILES\\", c_drive);
  auto none = host_path("", c_drive);
  // Goes back before the first assertion on the results: a failed ASSERT returns from the test at
  // once, and would leave later tests running in this directory.
  ASSERT_EQ(::chdir(before.c_str()), 0);
  ASSERT_TRUE(host && bare && none);
  EXPECT_EQ(*host, "tg/gfiles/laston.dat");
  EXPECT_EQ(*bare, "tg/gfiles/");
  EXPECT_EQ(*none, "");
}

TEST_F(DosPath, AnExactNameIsTakenBeforeOneInAnotherCase) {
  ::mkdir((dir / "tg/GFILES").c_str(), 0777);
  // gfiles from SetUp and GFILES both exist here. Small letters would win if no name matched
  // exactly, so the result shows that the exact match is tried first.
  auto host = host_path("C:\\TG\\GFILES\\X", c_drive);
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/GFILES/X");
}

// Of several names in other cases: small letters, as a board copied from
// DOS has them; then capitals; then the first in byte order.
struct other_cases {
  const char* what;
  std::vector<std::string> there;
  std::string taken;
};

class NamesInOtherCases : public ::testing::TestWithParam<other_cases> {};

TEST_P(NamesInOtherCases, AreTakenInAFixedOrder) {
  temp_dir d;
  ::mkdir((d / "tg").c_str(), 0777);
  for (const std::string& name : GetParam().there) ::mkdir((d / ("tg/" + name)).c_str(), 0777);
  // GFILeS is a spelling none of the cases creates, so an exact match cannot settle it and the
  // order among the others decides.
  auto host = host_path("C:\\TG\\GFILeS\\X", drives({{"QUENDRIX_DRIVE_C", d.path()}}));
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, d / ("tg/" + GetParam().taken + "/X"));
}

// In the last case neither gfiles nor GFILES exists, so bytes decide: G (0x47) sorts before g
// (0x67), and Gfiles is taken although gFiles was created first.
INSTANTIATE_TEST_SUITE_P(
    Names, NamesInOtherCases,
    ::testing::Values(other_cases{"small letters before any other", {"GFILES", "Gfiles", "gfiles"}, "gfiles"},
                      other_cases{"capitals before mixed ones", {"GFILES", "Gfiles", "gFILES"}, "GFILES"},
                      other_cases{"else the first in byte order", {"gFiles", "Gfiles", "gfILES"}, "Gfiles"}),
    testing::case_name());

// With the host's root mapped as the board's drive, a rooted path is a host
// path written the DOS way.
TEST_F(DosPath, ARootedPathWithoutADriveIsOnTheBoardsDrive) {
  // substr(1) drops the leading slash, so for /tmp/x the path asked for is
  // \tmp/x\TG\GFILES\LASTON.DAT. A mapping to / holds whatever directory is current, so the test
  // has no need to change it.
  auto host = host_path("\\" + dir.path().substr(1) + "\\TG\\GFILES\\LASTON.DAT", drives({{"QUENDRIX_DRIVE_C", "/"}}));
  ASSERT_TRUE(host);
  EXPECT_EQ(*host, dir / "tg/gfiles/laston.dat");
}

// DOS resolves "." and ".." by name, never above a drive's root, and takes
// a path without a drive (rooted) or without a root (drive-relative) on the
// board's drive with the board's directory current. The board's directory
// is the current one, found on the drive whose mapping holds it.
struct dos_case {
  const char* what;
  std::map<std::string, std::string> drives;  // letter to a directory under the test's
  const char* board;                          // the current directory, under the test's
  const char* dos_path;
  const char* host;  // under the test's directory, or relative when `relative`
  bool relative = false;
  const char* refusal = nullptr;  // a failure whose reason holds this
};

class DosPaths : public ::testing::TestWithParam<dos_case> {
 protected:
  void SetUp() override {
    // Parents stand before their children because mkdir makes one level at a time. gfiles exists
    // under both c and c/tg, so a path resolved from the wrong start ends elsewhere; e lies
    // outside c and d, for a board on no mapped drive.
    for (const char* d : {"c", "c/tg", "c/tg/gfiles", "c/gfiles", "c/tg/bbs", "d", "d/stuff", "e"})
      ::mkdir((dir / d).c_str(), 0777);
    write_bytes(dir / "c/tg/gfiles/laston.dat", "");
    write_bytes(dir / "c/gfiles/x.dat", "");
    write_bytes(dir / "d/stuff/y", "");
    ::symlink((dir / "c").c_str(), (dir / "link").c_str());
    before_ = std::filesystem::current_path().string();
  }
  // gtest runs this even after a failed ASSERT in the test's body, and before dir is destroyed, so
  // the process does not stay in a directory about to go.
  void TearDown() override { ASSERT_EQ(::chdir(before_.c_str()), 0); }

  temp_dir dir;
  std::string before_;
};

TEST_P(DosPaths, AreResolvedAsDosResolvesThem) {
  const dos_case& c = GetParam();
  std::map<std::string, std::string> vars;
  for (const auto& [letter, sub] : c.drives) vars["QUENDRIX_DRIVE_" + letter] = dir / sub;
  // Comes before host_path, whose answers for rooted, drive-relative and relative paths depend on
  // where the process stands.
  ASSERT_EQ(::chdir((dir / c.board).c_str()), 0);
  auto host = host_path(c.dos_path, drives(vars));
  if (c.refusal != nullptr) {
    ASSERT_FALSE(host) << *host;
    EXPECT_NE(host.error().reason.find(c.refusal), std::string::npos) << host.error().reason;
    EXPECT_EQ(host.error().dos_path, c.dos_path);
    return;
  }
  ASSERT_TRUE(host) << host.error().reason;
  // A relative row is compared as it stands, since host_path keeps such a path relative to the
  // current directory; any other gets the test's directory in front.
  EXPECT_EQ(*host, c.relative ? std::string(c.host) : dir / c.host);
}

// From c/tg/bbs, C:..\GFILES\LASTON.DAT starts at TG\BBS, loses BBS and ends at
// c/tg/gfiles/laston.dat. From c/tg, ..\..\..\GFILES\X.DAT uses up TG on the first step, stays at
// the root of C: for the other two and ends at c/gfiles/x.dat.
const std::map<std::string, std::string> c_and_d{{"C", "c"}, {"D", "d"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DosPaths,
    ::testing::Values(
        dos_case{"dot dot takes away the name before it", c_and_d, "e", "C:\\TG\\..\\TG\\GFILES\\LASTON.DAT",
                 "c/tg/gfiles/laston.dat"},
        dos_case{"dot dot never climbs above the drive", c_and_d, "e", "C:\\..\\GFILES\\X.DAT", "c/gfiles/x.dat"},
        dos_case{"dot dot at the root again and again", c_and_d, "e", "C:\\..\\..\\..\\GFILES\\X.DAT",
                 "c/gfiles/x.dat"},
        dos_case{"dot dot after a name that does not exist", c_and_d, "c/tg", "NOSUCH\\..\\GFILES\\", "gfiles/",
                 true},
        dos_case{"dots are dropped", c_and_d, "e", "C:\\.\\TG\\.\\GFILES\\.\\LASTON.DAT", "c/tg/gfiles/laston.dat"},
        dos_case{"a rooted path is on the board's drive", c_and_d, "c/tg", "\\TG\\GFILES\\LASTON.DAT",
                 "c/tg/gfiles/laston.dat"},
        dos_case{"a rooted path from deeper in the board's drive", c_and_d, "c/tg/bbs", "\\GFILES\\X.DAT",
                 "c/gfiles/x.dat"},
        dos_case{"a rooted path with dot dot stays on the board's drive", c_and_d, "c/tg", "\\TG\\..\\..\\GFILES\\",
                 "c/gfiles/"},
        dos_case{"drive-relative on the board's drive is from the board's directory", c_and_d, "c/tg",
                 "C:GFILES\\LASTON.DAT", "c/tg/gfiles/laston.dat"},
        dos_case{"drive-relative with dot dot on the board's drive", c_and_d, "c/tg/bbs", "C:..\\GFILES\\LASTON.DAT",
                 "c/tg/gfiles/laston.dat"},
        dos_case{"drive-relative on another drive starts at its root", c_and_d, "c/tg", "D:STUFF\\Y", "d/stuff/y"},
        dos_case{"drive-relative when the board is on no mapped drive", c_and_d, "e", "C:TG\\GFILES\\LASTON.DAT",
                 "c/tg/gfiles/laston.dat"},
        dos_case{"relative dot dot climbs to the board directory's parent", c_and_d, "c/tg/bbs",
                 "..\\GFILES\\LASTON.DAT", "c/tg/gfiles/laston.dat"},
        dos_case{"relative dot dot never climbs above the board's drive", c_and_d, "c/tg", "..\\..\\..\\GFILES\\X.DAT",
                 "c/gfiles/x.dat"},
        dos_case{"relative dot dot at the drive's root goes nowhere", c_and_d, "c", "..\\GFILES\\X.DAT",
                 "c/gfiles/x.dat"},
        dos_case{"relative dot dot on no mapped drive climbs on the host", c_and_d, "e", "..\\C\\GFILES\\X.DAT",
                 "../c/gfiles/x.dat", true},
        dos_case{"a relative path that comes back stays relative", c_and_d, "c/tg", "GFILES\\..\\GFILES\\LASTON.DAT",
                 "gfiles/laston.dat", true},
        dos_case{"the deepest mapping holding the board's directory is its drive",
                 {{"C", "c"}, {"T", "c/tg"}}, "c/tg", "\\GFILES\\LASTON.DAT", "c/tg/gfiles/laston.dat"},
        dos_case{"a mapping through a link holds the directory it leads to", {{"C", "link"}}, "c/tg",
                 "\\TG\\GFILES\\LASTON.DAT", "link/tg/gfiles/laston.dat"},
        dos_case{"a rooted path when the board is on no mapped drive", c_and_d, "e", "\\TG\\GFILES\\LASTON.DAT", "",
                 false, "no QUENDRIX_DRIVE_ mapping holds the board's directory"},
        dos_case{"a rooted path with no mapping at all", {}, "c/tg", "\\GFILES\\", "", false,
                 "set the board's drive letter, for example QUENDRIX_DRIVE_C"},
        dos_case{"an unmapped drive", c_and_d, "c/tg", "X:\\GFILES\\", "", false,
                 "drive X: is not mapped; set QUENDRIX_DRIVE_X"}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::platform
