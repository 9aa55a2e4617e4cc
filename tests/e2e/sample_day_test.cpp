// The sample day that the README's demo plays, and the picture of it in the
// README.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "support/expected_output.h"
#include "support/expected_plain.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

// Two levels up from the program: build/src/quendrix gives build.
std::string build_dir() { return std::filesystem::path(quendrix_binary()).parent_path().parent_path().string(); }

// googletest makes a new fixture for each test, so every test plays the whole day again on a fresh
// board in its own temporary directory, and none depends on what another left there.
class SampleDay : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT in SetUp keeps the test's body from running, so the tests can
    // count on a day played to its end.
    if (testing_windows_program())
      GTEST_SKIP() << needs_posix_program << "the sample day is played with this build's program and sample-board tool";
    run_options o;
    // The script is named by a relative path, so it has to be started from the source directory.
    // The board it makes goes to "/b" under the temporary directory, where the tests below read
    // it.
    o.directory = QUENDRIX_SOURCE_DIR;
    played = run_program("bash", {"tools/sample-day.sh", build_dir(), board.path() + "/b"}, o);
    ASSERT_EQ(played.exit_code, 0) << played.out << played.err;
  }
  temp_dir board;
  run_result played;
};

// A run as the script reports it: the command line, the exit code, the
// bells and what the run said (its standard output and error on one line).
std::string ended_well(const std::string& args, std::string_view said, int bells = 0) {
  char line[128];
  // The command line is padded to 34 columns: "LOGON1.ANS" is followed by 24 spaces, then " exit
  // 0". Anything beyond 127 characters would be cut.
  std::snprintf(line, sizeof line, "  quendrix %-34s exit 0", args.c_str());
  // With one bell this inserts ", 1 bell(s)" before the colon; with none, nothing.
  return line + (bells > 0 ? ", " + std::to_string(bells) + " bell(s)" : "") + ": " + expected::said(said) + "\n";
}

TEST_F(SampleDay, EveryRunEndsWell) {
  using expected::added_caller;
  // The sample board has its directories in small letters, as a board
  // copied from DOS often has: the reset names where it made the screen.
  const std::string first_reset = expected::reset_made("AFILES\\LOGON1.ANS", "afiles/LOGON1.ANS");
  // The output is compared as a whole, so an extra line or another order fails too. The wrong
  // password uses up no call number: Amiga Annie is call 2 and Modem Mike, after it, call 3. The
  // local logon stays at 3, and Night Owl gets 4.
  EXPECT_EQ(played.out, "Midnight: a new day\n" + ended_well("LOGON1.ANS RESET", first_reset) +
                            "Call 1: Dark Rider posts twice and downloads a file\n" +
                            ended_well("LOGON1.ANS", added_caller(17, "Dark Rider", "call 1")) +
                            "Call 2: Amiga Annie signs up, uploads three files and drops carrier\n" +
                            ended_well("LOGON1.ANS", added_caller(42, "Amiga Annie", "call 2, new user, hung up"), 1) +
                            "Call 3: someone gives a wrong password\n" + ended_well("LOGON1.ANS", expected::no_logon) +
                            "Call 4: Modem Mike looks around and does nothing\n" +
                            ended_well("LOGON1.ANS", added_caller(23, "Modem Mike", "call 3")) +
                            "Call 5: the sysop logs on at the board's keyboard and posts (no call is counted)\n" +
                            ended_well("LOGON1.ANS", added_caller(1, "The SysOp", "call 3, local")) +
                            "Call 6: Night Owl downloads two files\n" +
                            ended_well("LOGON1.ANS", added_caller(31, "Night Owl", "call 4")));
}

TEST_F(SampleDay, LeavesTheScreenOfItsFiveCallers) {
  // Five rows for six calls, as the wrong password leaves none. The last five totals are the sums
  // of the rows' last five columns, for example 2 + 1 + 1 = 4 and 230 + 1400 = 1630, so a changed
  // row needs its total changed with it.
  const std::string want = expected::day({{17, "Dark Rider", 1, ' ', 2, 0, 0, 1, 230},
                                          {42, "Amiga Annie <new>", 2, '*', 0, 3, 512, 0, 0},
                                          {23, "Modem Mike", 3, ' ', 0, 0, 0, 0, 0},
                                          {1, "The SysOp", 3, ' ', 1, 0, 0, 0, 0},
                                          {31, "Night Owl", 4, ' ', 1, 0, 0, 2, 1400}},
                                         {1, 1, 4, 3, 512, 3, 1630}, "The Quendrix Sample Board 555-555-0123");
  EXPECT_EQ(read_bytes(board.path() + "/b/afiles/LOGON1.ANS"), want);
}

// The plain copy beside the screen, and the README's copy of it, line for
// line.
TEST_F(SampleDay, LeavesThePlainCopyTheReadmeShows) {
  // The same rows and totals as in the test of the screen; a change to the sample day has to be
  // made in both.
  const std::string want = expected::plain::day({{17, "Dark Rider", 1, ' ', 2, 0, 0, 1, 230},
                                                 {42, "Amiga Annie <new>", 2, '*', 0, 3, 512, 0, 0},
                                                 {23, "Modem Mike", 3, ' ', 0, 0, 0, 0, 0},
                                                 {1, "The SysOp", 3, ' ', 1, 0, 0, 0, 0},
                                                 {31, "Night Owl", 4, ' ', 1, 0, 0, 2, 1400}},
                                                {1, 1, 4, 3, 512, 3, 1630}, "The Quendrix Sample Board 555-555-0123");
  const std::string copy = read_bytes(board.path() + "/b/afiles/LOGON1.MSG");
  EXPECT_EQ(copy, want);
  const std::string readme = read_bytes(std::string(QUENDRIX_SOURCE_DIR) + "/README.md");
  const std::size_t said = readme.find("The same day's plain copy, `afiles/LOGON1.MSG`");
  // Stops here when the sentence has been reworded, as the searches below start from its position.
  ASSERT_NE(said, std::string::npos);
  // The first fence after that sentence, so earlier blocks don't matter. Adding 4 steps over the
  // three backticks and the newline, to the block's first character.
  const std::size_t start = readme.find("```\n", said) + 4;
  const std::string shown = readme.substr(start, readme.find("```", start) - start);
  std::string lines;
  // The README's block is compared with bare newlines, so the copy's carriage returns are taken
  // out first.
  for (const char c : copy)
    if (c != '\r') lines += c;
  EXPECT_EQ(shown, lines) << "the README's plain copy of the sample day";
}

TEST_F(SampleDay, IsThePictureInTheReadme) {
  const std::string ansiview = build_dir() + "/tools/ansiview";
  ASSERT_TRUE(file_exists(ansiview)) << "ansiview needs libvterm-dev, libpng-dev and zlib1g-dev";
  const std::string png = board.path() + "/day.png";
  // Drawn into the temporary directory, leaving the picture in doc untouched. The scale is part of
  // the result: a picture made at another one would not match.
  const run_result drawn =
      run_program(ansiview, {"png", board.path() + "/b/afiles/LOGON1.ANS", png, "--scale", "2"}, {});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  // The files' exact bytes are compared, not their pixels. EXPECT_TRUE around == keeps a failure
  // from printing two binary files, as EXPECT_EQ would.
  EXPECT_TRUE(read_bytes(png) == read_bytes(std::string(QUENDRIX_SOURCE_DIR) + "/doc/sample-day.png"))
      << "the sample day's picture changed: run tools/picture.sh, look at doc/sample-day.png and commit it";
}

}  // namespace
}  // namespace quendrix::testing
