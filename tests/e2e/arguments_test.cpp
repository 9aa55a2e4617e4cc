// The command line and every way a run can end, run end to end: standard
// output byte for byte, the exit code, and the files the run leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "build_info.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/expected_tally.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace quendrix::testing {
namespace {

// What a run is expected to leave of a file: nothing, what was there before
// the run, or a given content.
// A tally is given by its fields, and the place of its position in the
// board's log (support/expected_tally.h).
struct afterwards {
  enum kind { absent, unchanged, bytes, tally } what = unchanged;
  std::string content;
  tally_fields fields{};
};
afterwards absent() { return {afterwards::absent, {}}; }
afterwards unchanged() { return {afterwards::unchanged, {}}; }
afterwards holds(std::string b) { return {afterwards::bytes, std::move(b)}; }
afterwards holds(const tally_fields& t) { return {afterwards::tally, {}, t}; }

// A reset's tally on a board with an empty log, which is read from its
// start.
tally_fields fresh_tally(const status_fields& s) {
  return {.downloads = s.downloads,
          .uploads = s.uploads,
          .dlk = static_cast<std::int16_t>(s.dk),
          .ulk = static_cast<std::int16_t>(s.uk),
          .hangups = 0,
          .calls = s.calls,
          .posts = s.pubpost,
          .newusers = s.newusers,
          .loc = 0};
}

// One row of the table below. A null setup leaves the new board as it is. The output is compared
// whole, and the tally and the screen are judged separately, because a failed run may keep one of
// them and lack the other.
struct run_case {
  const char* what;
  std::function<void(board&)> setup;
  std::vector<std::string> args;
  std::string out;
  int exit_code;
  afterwards tally;
  afterwards screen;
};

// A board a reset run has started; the log holds one completed logon.
void after_reset(board& b) {
  // A fatal assertion leaves only this function. The case is marked as failed and no logon is
  // written, but the calling test still goes on to its own run.
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
}

// Cases using this must be told about STATUS.DAT before anything else the run could complain of.
// Removing a file that is already gone is not an error here.
void no_status(board& b) { std::filesystem::remove(b.status_path()); }

class RunTable : public ::testing::TestWithParam<run_case> {};

TEST_P(RunTable, EndsWithTheExpectedOutputExitCodeAndFiles) {
  const run_case& c = GetParam();
  board b;
  if (c.setup) c.setup(b);
  const auto read_or_absent = [](const std::string& path) {
    return file_exists(path) ? std::optional(read_bytes(path)) : std::nullopt;
  };
  const auto tally_before = read_or_absent(b.tally_path());
  const auto screen_before = read_or_absent(b.screen_path());

  const run_result r = b.run(c.args);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.exit_code, c.exit_code) << r.err;

  const auto check = [&b](const afterwards& want, const std::optional<std::string>& before, const std::string& path) {
    const auto now = file_exists(path) ? std::optional(read_bytes(path)) : std::nullopt;
    switch (want.what) {
      case afterwards::tally:
        ASSERT_TRUE(now) << path;
        EXPECT_TRUE(tally_is(*now, want.fields, b.sysop_log()));
        break;
      case afterwards::absent:
        EXPECT_FALSE(now) << path;
        break;
      case afterwards::unchanged:
        EXPECT_EQ(now, before) << path;
        break;
      case afterwards::bytes:
        EXPECT_EQ(now, want.content) << path;
        break;
    }
  };
  check(c.tally, tally_before, b.tally_path());
  check(c.screen, screen_before, b.screen_path());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, RunTable,
    ::testing::Values(
        run_case{"no argument shows the usage box without STATUS.DAT", no_status, {},
                 "\a" + expected::line_breaks(10), 0, absent(), absent()},
        run_case{"no STATUS.DAT", no_status, {"LOGON1.ANS"}, expected::could_not_open_status(), 1, absent(),
                 absent()},
        run_case{"five arguments without STATUS.DAT report STATUS.DAT first", no_status,
                 {"LOGON1.ANS", "LOCAL", "5", "John", "Smith"}, expected::could_not_open_status(), 1, absent(),
                 absent()},
        run_case{"five arguments are too many", nullptr, {"LOGON1.ANS", "LOCAL", "5", "John", "Smith"}, "\a", 2,
                 absent(), absent()},
        run_case{"Reset is not RESET", nullptr, {"LOGON1.ANS", "Reset"}, "\a", 2, absent(), absent()},
        run_case{"abc is not a parameter", nullptr, {"LOGON1.ANS", "abc"}, "\a", 2, absent(), absent()},
        run_case{"RESET starts a day", nullptr, {"LOGON1.ANS", "RESET"}, expected::sweep(), 0,
                 holds(fresh_tally({})), holds(expected::fresh())},
        run_case{"reset starts a day", nullptr, {"LOGON1.ANS", "reset"}, expected::sweep(), 0,
                 holds(fresh_tally({})), holds(expected::fresh())},
        run_case{"a reset run ignores further arguments", nullptr, {"LOGON1.ANS", "reset", "1", "x"},
                 expected::sweep(), 0, holds(fresh_tally({})), holds(expected::fresh())},
        run_case{"a normal run before the first reset", nullptr, {"LOGON1.ANS"},
                 expected::could_not_open_tally(), 1, absent(), absent()},
        run_case{"a local run before the first reset", nullptr, {"LOGON1.ANS", "local"},
                 expected::could_not_open_tally(), 1, absent(), absent()},
        run_case{"a normal run never creates the ANSI file",
                 [](board& b) { b.set_tally({}); }, {"LOGON1.ANS"}, expected::could_not_open_screen(), 1,
                 unchanged(), absent()},
        run_case{"a reset run that cannot create the tally file",
                 [](board& b) { std::filesystem::remove_all(b.gfiles()); }, {"LOGON1.ANS", "RESET"},
                 expected::could_not_open_tally(), 1, absent(), absent()},
        // One typo must not zero the day: the tally stays as it was.
        run_case{"a reset run that cannot create the ANSI file changes nothing",
                 [](board& b) { std::filesystem::remove_all(b.afiles()); }, {"LOGON1.ANS", "RESET"},
                 expected::cannot_open_output(), 1, absent(), absent()},
        run_case{"a reset over a day that cannot create the ANSI file changes nothing",
                 [](board& b) {
                   after_reset(b);
                   std::filesystem::remove_all(b.afiles());
                 },
                 {"LOGON1.ANS", "RESET"}, expected::cannot_open_output(), 1, unchanged(), absent()},
        run_case{"no SYSOP.LOG",
                 [](board& b) {
                   after_reset(b);
                   std::filesystem::remove(b.log_path());
                 },
                 {"LOGON1.ANS"}, expected::could_not_open_log(), 1, unchanged(), unchanged()},
        run_case{"no LASTON.DAT after a logon",
                 [](board& b) {
                   after_reset(b);
                   std::filesystem::remove(b.laston_path());
                 },
                 {"LOGON1.ANS"}, expected::could_not_open_laston(), 1, unchanged(), unchanged()},
        run_case{"a local run needs LASTON.DAT too",
                 [](board& b) {
                   after_reset(b);
                   std::filesystem::remove(b.laston_path());
                 },
                 {"LOGON1.ANS", "LOCAL", "1", "Sysop"}, expected::could_not_open_laston(), 1, unchanged(),
                 unchanged()},
        run_case{"no LASTON.DAT and no logon: a failed logon",
                 [](board& b) {
                   ASSERT_EQ(b.reset().exit_code, 0);
                   b.log("   Logon failed: wrong password\r\n");
                   std::filesystem::remove(b.laston_path());
                 },
                 {"LOGON1.ANS"}, expected::failed_logon(), 0,
                 holds(tally_fields{.loc = 33}), unchanged()},
        run_case{"a local run with four arguments", after_reset, {"LOGON1.ANS", "Local", "5", "Sysop"},
                 expected::sweep(), 0,
                 // The logon's four lines: a blank one, the logon, the caller and the activity line.
                 holds(tally_fields{.calls = 1, .loc = 136}),
                 holds(expected::day({{5, "Sysop", 1, ' ', 0, 0, 0, 0, 0}}))}),
    case_name());
// clang-format on

struct number_case {
  // Passed as the run's third argument; number is what the caller's row must then show, after any
  // wrapping to 16 bits.
  std::string arg;
  int number;
};

class LocalUserNumber : public ::testing::TestWithParam<number_case> {};

// The logon from after_reset is by "Dark Rider" #17, so a row showing "Sysop" and the given number
// can only have got them from the command line.
TEST_P(LocalUserNumber, IsArgumentThreeReadLikeAtoi) {
  board b;
  after_reset(b);
  // Fatal, because without a successful run the screen read below would still be the one the reset
  // drew.
  ASSERT_EQ(b.run({"LOGON1.ANS", "LOCAL", GetParam().arg, "Sysop"}).exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 1), expected::row({GetParam().number, "Sysop", 1, ' ', 0, 0, 0, 0, 0}));
}

// Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. Larger
// values keep their low 16 bits: 70000 - 65536 = 4464, and 123456789012 modulo 65536 is 6676.
INSTANTIATE_TEST_SUITE_P(Arguments, LocalUserNumber,
                         ::testing::Values(number_case{"12abc", 12}, number_case{"abc", 0}, number_case{"-5", -5},
                                           number_case{"70000", 4464}, number_case{"123456789012", 6676}));

// The number and the name are replaced independently. The first run gives neither and keeps both
// from the record; the second gives only a number, so 3 replaces 18 while the name "Second" stays.
TEST(LocalRun, WithoutANumberOrNameKeepsLastonsValues) {
  board b;
  after_reset(b);
  ASSERT_EQ(b.run({"LOGON1.ANS", "LOCAL"}).exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 1), expected::row({17, "Dark Rider", 1, ' ', 0, 0, 0, 0, 0}));
  // A second logon is needed for a second row. The day's call count carries on from the first run,
  // so this row is numbered 2.
  b.logon("Second", 18);
  ASSERT_EQ(b.run({"LOGON1.ANS", "local", "3"}).exit_code, 0);
  EXPECT_EQ(expected::row_of(b.screen(), 2), expected::row({3, "Second", 2, ' ', 0, 0, 0, 0, 0}));
}

// On Windows too: the board's directory is not on drive C: (under wine it
// is on Z:), so an unmapped C: is not Windows' own.
TEST(DosDrives, AnUnmappedDriveIsReportedLikeAMissingFileAndExplained) {
  board b;
  // status is only the test's copy of the record; the run sees the new path once save_status has
  // written it to STATUS.DAT.
  b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
  b.save_status();
  const run_result r = b.run({"LOGON1.ANS", "RESET"});
  // Standard output is the same as for a tally file that cannot be opened for other reasons. Only
  // standard error names the DOS path and the variable that would map the drive.
  EXPECT_EQ(r.out, expected::could_not_open_tally());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("C:\\TG\\GFILES\\QUENDRIX.DAT: drive C: is not mapped; set QUENDRIX_DRIVE_C"), std::string::npos)
      << r.err;
}

TEST(DosDrives, AMappedDriveFindsTheBoardWhateverTheCase) {
  board b;
  std::filesystem::create_directories(b.path("drive/tg"));
  std::filesystem::rename(b.gfiles(), b.path("drive/tg/gfiles"));
  std::filesystem::rename(b.afiles(), b.path("drive/tg/Afiles"));
  b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
  b.status.afilepath = pascal("c:\\tg\\afiles\\", 80);
  b.save_status();
  run_options o;
  o.env["QUENDRIX_DRIVE_C"] = b.path("drive");
  const run_result r = b.run({"LOGON1.ANS", "RESET"}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(read_bytes(b.path("drive/tg/Afiles/LOGON1.ANS")), expected::fresh());
  EXPECT_TRUE(tally_is(read_bytes(b.path("drive/tg/gfiles/QUENDRIX.DAT")), fresh_tally({}), ""));
}

// People type these of any program: plain text, no board needed, nothing
// drawn, and anything more on the line makes it a run again. A DOS sysop
// types /? (or -?), on Linux too. The lines end as the host's own text
// files' do, and each fits an 80-column console.
TEST(PlainAnswers, HelpAndVersionNeedNoBoard) {
  temp_dir nowhere;
  run_options o;
  o.directory = nowhere.path();
  const std::string line_end = testing_windows_program() ? "\r\n" : "\n";
  const run_result help = run_program(quendrix_binary(), {"--help"}, o);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: quendrix SCREEN.ANS ", 0), 0U) << help.out;
  EXPECT_EQ(help.err, "");
  // The runner's files and the variables, each in a line of its own.
  for (const std::string line : {"       quendrix --watch                     answer a board's *.QRQ requests",
                                 "       quendrix --check SCREEN.ANS          check the set-up; changes nothing",
                                 "The check (--check, on Windows also /CHECK) reads what a run of SCREEN.ANS",
                                 "       quendrix --help | -h | /? | --version",
                                 "NODE1.QRQ (any 8.3 name ending in .QRQ), a line of arguments such as",
                                 "  QUENDRIX_CONSOLE=off          draw nothing on the terminal"})
    EXPECT_NE(help.out.find(line_end + line + line_end), std::string::npos) << line << "\n" << help.out;
  const std::string drive_line = testing_windows_program()
                                     ? "  QUENDRIX_DRIVE_C=D:\\DOSBOX\\C  the folder of DOS drive C:"
                                     : "  QUENDRIX_DRIVE_C=/srv/dos/c   the folder of DOS drive C:";
  EXPECT_NE(help.out.find(line_end + drive_line), std::string::npos) << help.out;
  // Where the rest is told: the manual page, or on Windows the ZIP's text.
  const std::string last = testing_windows_program() ? "See README.TXT, beside quendrix.exe." : "See quendrix(1).";
  EXPECT_EQ(help.out.substr(help.out.size() - last.size() - line_end.size()), last + line_end);
  std::size_t at = 0;
  while (at < help.out.size()) {
    const std::size_t end = help.out.find(line_end, at);
    ASSERT_NE(end, std::string::npos) << "the help ends without a line end";
    const std::string line = help.out.substr(at, end - at);
    EXPECT_LE(line.size(), 79U) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a line end of another kind in: " << line;
    at = end + line_end.size();
  }
  for (const std::string other : {"-h", "-?", "/?"}) {
    const run_result r = run_program(quendrix_binary(), {other}, o);
    EXPECT_EQ(r.exit_code, 0) << other;
    EXPECT_EQ(r.out, help.out) << other;
    EXPECT_EQ(r.err, "") << other;
  }
  const run_result version = run_program(quendrix_binary(), {"--version"}, o);
  EXPECT_EQ(version.exit_code, 0);
  // And the licence under which a sysop may pass it on, with where its
  // whole text lies.
  const std::string licence_file =
      testing_windows_program() ? "LICENSE.TXT, beside quendrix.exe." : "/usr/share/doc/quendrix/copyright.";
  EXPECT_EQ(version.out, "quendrix 1.0 (built " + std::string(build::build_date) + ")" + line_end +
                             "Copyright (C) 2026 the Quendrix developers" + line_end +
                             "MIT licence: anyone may use, copy, change and pass it on, keeping this" + line_end +
                             "notice; it comes with no warranty. The licence's text is in" + line_end + licence_file +
                             line_end);
  EXPECT_TRUE(std::filesystem::is_empty(nowhere.path()));
  for (const std::vector<std::string>& more : {std::vector<std::string>{"--help", "RESET"}, {"/?", "RESET"}}) {
    const run_result r = run_program(quendrix_binary(), more, o);
    EXPECT_EQ(r.out, expected::could_not_open_status()) << more[0];
    EXPECT_EQ(r.exit_code, 1) << more[0];
  }
}

// The console says it for the sysop at the board; standard error says it
// for a log and for the runner's answer to a node, with the argument as
// given: "Reset" is not RESET.
TEST(ArgumentErrors, SayOnStandardErrorWhatWasGiven) {
  board b;
  // The escape character must come out as '?', so the message cannot send "[2J" to a terminal as a
  // command. The last row shows that the limit of 4 also holds for RESET, which otherwise ignores
  // what follows it.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"LOGON1.ANS", "Reset"}, "unrecognized parameter: Reset (not RESET, reset or LOCAL)"},
      {{"LOGON1.ANS", "abc\x1b[2J"}, "unrecognized parameter: abc?[2J (not RESET, reset or LOCAL)"},
      {{"LOGON1.ANS", "LOCAL", "5", "John", "Smith"}, "too many parameters: 5 arguments, at most 4"},
      {{"LOGON1.ANS", "RESET", "1", "2", "3", "4"}, "too many parameters: 6 arguments, at most 4"}};
  for (const auto& [args, said] : cases) {
    const run_result r = b.run(args);
    // Exit code 2 marks a mistake in the arguments, apart from 1 for a file that could not be
    // opened.
    EXPECT_EQ(r.exit_code, 2) << said;
    EXPECT_EQ(r.out, "\a") << said;
    EXPECT_EQ(r.err, expected::said_line(said));
  }
}

// The board's directory as the program under test names it: under wine,
// the host's root is drive Z:.
std::string as_the_program_names(const std::string& host) {
  const std::string real = std::filesystem::canonical(host).string();
  if (!testing_windows_program()) return real;
  std::string path = "Z:" + real;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// Not found, STATUS.DAT is named with the folder it was looked for in: the
// run was started in the wrong directory, and says which.
TEST(OpenFailures, SayOnStandardErrorWhatWasLookedForWhereAndWhy) {
  board b;
  std::filesystem::remove(b.status_path());
  const run_result r = b.run({"LOGON1.ANS"});
  EXPECT_EQ(r.err, expected::said_line("cannot open STATUS.DAT (host path " + b.status_named() +
                                       "): No such file or directory"));
}

// Standard output and standard error sent to one file (2>&1): a message on
// standard error never runs on from standard output's last line, whose
// bytes stay as they are; standard error's lines end as the host's do.
TEST(OneFileForOutputAndError, EachMessageOfStandardErrorStartsALineOfItsOwn) {
  // Wine gives a program whose output the host redirected standard handles
  // that GetFileInformationByHandle refuses (ERROR_INVALID_HANDLE), so the
  // two cannot be told to be one file there.
  if (testing_windows_program())
    GTEST_SKIP() << needs_posix_program << "wine's standard handles of a host file have no identity to compare";
  board b;
  temp_dir out;
  run_options o;
  o.stdout_file = out / "both.txt";
  o.error_with_output = true;
  const std::string end = expected::error_line_end();
  // A reset's standard output ends with its line breaks: nothing is added.
  ASSERT_EQ(b.run({"LOGON1.ANS", "RESET"}, o).exit_code, 0);
  EXPECT_EQ(read_bytes(out / "both.txt"),
            expected::sweep() + expected::said_line(expected::reset_made("AFILES\\LOGON1.ANS", "AFILES/LOGON1.ANS")));
  // A failure's message has no line end of its own: standard error's line
  // starts on the next.
  std::filesystem::remove(b.tally_path());
  EXPECT_EQ(b.run({"LOGON1.ANS"}, o).exit_code, 1);
  const std::string said = read_bytes(out / "both.txt");
  EXPECT_EQ(said.substr(0, expected::could_not_open_tally().size() + end.size() + 10),
            expected::could_not_open_tally() + end + "quendrix: ");
  EXPECT_EQ(said.substr(said.size() - end.size()), end);
  EXPECT_EQ(said.find("QUENDRIX.DATquendrix"), std::string::npos) << said;
}

// Only then: sent apart, standard error is its lines alone.
TEST(OneFileForOutputAndError, ApartStandardErrorIsItsLinesAlone) {
  board b;
  std::filesystem::remove(b.tally_path());
  const run_result r = b.run({"LOGON1.ANS"});
  EXPECT_EQ(r.out, expected::could_not_open_tally());
  EXPECT_EQ(r.err.rfind("quendrix: cannot open ", 0), 0U) << r.err;
}

// cmd keeps the quotes of set QUENDRIX_DRIVE_C="D:\DOSBOX\C" in the value:
// a value wholly in quotes is the folder inside them; a quote at one end
// only stops the run, saying how to set it.
TEST(DosDrives, AQuotedMappingIsTheFolderInsideItsQuotes) {
  board b;
  std::filesystem::create_directories(b.path("drive/tg"));
  std::filesystem::rename(b.gfiles(), b.path("drive/tg/gfiles"));
  b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
  b.save_status();
  const std::string drive = as_the_program_names(b.path("drive"));
  for (const std::string& value : {"\"" + drive + "\"", " \"" + drive + "\" ", "\" " + drive + " \""}) {
    run_options o;
    o.env["QUENDRIX_DRIVE_C"] = value;
    const run_result r = b.run({"LOGON1.ANS", "RESET"}, o);
    EXPECT_EQ(r.exit_code, 0) << value << ": " << r.err;
    EXPECT_TRUE(tally_is(read_bytes(b.path("drive/tg/gfiles/QUENDRIX.DAT")), fresh_tally({}), "")) << value;
  }
  for (const std::string& value : {"\"" + drive, drive + "\""}) {
    run_options o;
    o.env["QUENDRIX_DRIVE_C"] = value;
    const run_result r = b.run({"LOGON1.ANS", "RESET"}, o);
    EXPECT_EQ(r.exit_code, 1) << value;
    EXPECT_EQ(r.out, expected::could_not_open_tally()) << value;
    EXPECT_EQ(r.err, expected::said_line("cannot open C:\\TG\\GFILES\\QUENDRIX.DAT: QUENDRIX_DRIVE_C is " + value +
                                         ", with a double quote that does not close; set it without quotes, "
                                         "QUENDRIX_DRIVE_C=" +
                                         drive))
        << value;
  }
}

// A reset that makes a screen where there was none says which and where,
// so that a mistyped name is noticed; one over a callers screen says only
// that it started a new one.
TEST(ResetSummary, NamesTheScreenItMadeWhereThereWasNone) {
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  const std::string host = testing_windows_program() ? "AFILES\\LOGIN1.ANS" : "AFILES/LOGIN1.ANS";
  const run_result typo = b.run({"LOGIN1.ANS", "RESET"});
  EXPECT_EQ(typo.exit_code, 0);
  EXPECT_EQ(typo.err, expected::said_line(expected::reset_made("AFILES\\LOGIN1.ANS", host)));
  const run_result again = b.reset();
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.err, expected::said_line(expected::reset_done));
}

}  // namespace
}  // namespace quendrix::testing
