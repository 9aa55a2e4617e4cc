// The sample day that the README's demo plays, and the picture of it in the
// README.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/expected_screen.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

std::string build_dir() { return std::filesystem::path(quendrix_binary()).parent_path().parent_path().string(); }

class SampleDay : public ::testing::Test {
 protected:
  void SetUp() override {
    run_options o;
    o.directory = QUENDRIX_SOURCE_DIR;
    played = run_program("bash", {"tools/sample-day.sh", build_dir(), board.path() + "/b"}, o);
    ASSERT_EQ(played.exit_code, 0) << played.out << played.err;
  }
  temp_dir board;
  run_result played;
};

TEST_F(SampleDay, EveryRunEndsWell) {
  for (const char* call : {"Midnight", "Call 1", "Call 2", "Call 3", "Call 4", "Call 5", "Call 6"})
    EXPECT_NE(played.out.find(call), std::string::npos) << call;
  EXPECT_EQ(played.out.find("exit 1"), std::string::npos) << played.out;
}

TEST_F(SampleDay, LeavesTheScreenOfItsFiveCallers) {
  const std::string want = expected::day({{17, "Dark Rider", 1, ' ', 2, 0, 0, 1, 230},
                                          {42, "Amiga Annie <new>", 2, '*', 0, 3, 512, 0, 0},
                                          {23, "Modem Mike", 3, ' ', 0, 0, 0, 0, 0},
                                          {1, "The SysOp", 4, ' ', 1, 0, 0, 0, 0},
                                          {31, "Night Owl", 5, ' ', 1, 0, 0, 2, 1400}},
                                         {1, 1, 4, 3, 512, 3, 1630}, "The Quendrix Sample Board 555-555-0123");
  EXPECT_EQ(read_bytes(board.path() + "/b/afiles/LOGON1.ANS"), want);
}

TEST_F(SampleDay, IsThePictureInTheReadme) {
  const std::string ansiview = build_dir() + "/tools/ansiview";
  ASSERT_TRUE(file_exists(ansiview)) << "ansiview needs libvterm-dev, libpng-dev and zlib1g-dev";
  const std::string png = board.path() + "/day.png";
  const run_result drawn =
      run_program(ansiview, {"png", board.path() + "/b/afiles/LOGON1.ANS", png, "--scale", "2"}, {});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  EXPECT_TRUE(read_bytes(png) == read_bytes(std::string(QUENDRIX_SOURCE_DIR) + "/doc/sample-day.png"))
      << "the sample day's picture changed: run tools/picture.sh, look at doc/sample-day.png and commit it";
}

}  // namespace
}  // namespace quendrix::testing
