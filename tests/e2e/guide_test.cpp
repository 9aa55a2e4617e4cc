// What the sysop reads says what the tests run: the README, the manual page
// and the Windows ZIP's README.TXT show the shipped batch file and DOSBox
// settings line for line, README.TXT is DOS text that any Windows editor
// and an 80-column console show as it is, and its node loop for the DOS
// subsystem runs under wine's cmd.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/run_program.h"

namespace quendrix::testing {
namespace {

const std::string source = QUENDRIX_SOURCE_DIR;

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& indent = "") {
  std::string text;
  for (const std::string& line : lines) text += indent + line + "\n";
  return text;
}

// Every line of a DOS text file ends with CR LF, and every other byte is
// printable ASCII; none is longer than `width`.
void expect_dos_text(const std::string& path, std::size_t width) {
  const std::string text = read_bytes(path);
  ASSERT_FALSE(text.empty()) << path;
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << path << " does not end with a line end";
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << path << ": byte " << i << " is not ASCII text";
    if (c == '\r') {
      ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << path << ": a CR alone at " << i;
    }
    if (c == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << path << ": a line feed without CR at " << i;
      EXPECT_LE(i - 1 - line_start, width) << path << ": " << text.substr(line_start, i - 1 - line_start);
      line_start = i + 1;
    }
  }
}

// The lines of the first fenced block of the README that starts with `fence`.
std::string readme_block(const std::string& fence) {
  const std::string readme = read_bytes(source + "/README.md");
  const auto start = readme.find(fence);
  if (start == std::string::npos) return "(no " + fence + " block)";
  const auto end = readme.find("```", start + fence.size());
  return readme.substr(start + fence.size(), end - start - fence.size());
}

// The [autoexec] of shipped DOSBox settings.
std::vector<std::string> autoexec_of(const std::string& name) {
  const std::vector<std::string> all = lines_of(read_bytes(source + "/doc/" + name));
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : all) {
    if (in) lines.push_back(line);
    if (line == "[autoexec]") in = true;
  }
  return lines;
}

TEST(Guide, TheBatchFileIsDosText) { expect_dos_text(source + "/doc/QUENDRIX.BAT", 79); }

TEST(Guide, TheWindowsReadmeIsDosText) { expect_dos_text(source + "/doc/README.TXT", 79); }

// The README shows the batch file that the package ships and the emulator
// test runs, line for line.
TEST(Guide, TheReadmeShowsTheShippedBatchFile) {
  EXPECT_EQ(readme_block("```bat\n"), joined(lines_of(read_bytes(source + "/doc/QUENDRIX.BAT"))));
}

// The manual's example is the batch file's commands, without its remarks.
TEST(Guide, TheManualShowsTheShippedBatchFilesCommands) {
  std::vector<std::string> commands;
  for (const std::string& line : lines_of(read_bytes(source + "/doc/QUENDRIX.BAT")))
    if (line.rfind("REM", 0) != 0) commands.push_back(line);
  const std::string manual = read_bytes(source + "/doc/quendrix.1");
  const auto start = manual.find(".EX\n@ECHO OFF\n");
  ASSERT_NE(start, std::string::npos) << "the manual shows no batch file";
  const auto end = manual.find(".EE\n", start);
  std::string shown = manual.substr(start + 4, end - start - 4);
  for (std::size_t at = shown.find("\\-"); at != std::string::npos; at = shown.find("\\-", at)) shown.erase(at, 1);
  EXPECT_EQ(shown, joined(commands));
}

// Both README files show the DOSBox settings' [autoexec] as shipped: the
// README with the Linux host's drive, README.TXT with a Windows folder.
TEST(Guide, TheReadmesShowTheShippedDosBoxSettings) {
  for (const std::string name : {"dosbox-node.conf", "dosbox-call.conf"}) {
    const std::vector<std::string> autoexec = autoexec_of(name);
    ASSERT_FALSE(autoexec.empty()) << name;
    ASSERT_EQ(autoexec.front(), "MOUNT C /srv/dos/c") << name;
    const std::string readme = read_bytes(source + "/README.md");
    EXPECT_NE(readme.find("```\n" + joined(autoexec) + "```\n"), std::string::npos) << name;

    std::vector<std::string> on_windows{"[autoexec]", "MOUNT C D:\\DOSBOX\\C"};
    on_windows.insert(on_windows.end(), autoexec.begin() + 1, autoexec.end());
    const std::string text = joined(lines_of(read_bytes(source + "/doc/README.TXT")));
    EXPECT_NE(text.find("\n" + joined(on_windows, "  ") + "\n"), std::string::npos) << name;
  }
}

// The text of `doc` from `from` to the next `to`.
std::string between(const std::string& doc, const std::string& from, const std::string& to) {
  const auto start = doc.find(from);
  if (start == std::string::npos) return "(no " + from + ")";
  return doc.substr(start, doc.find(to, start + from.size()) - start);
}

// Before the first reset, and when something goes wrong, both guides send
// the sysop to the set-up check, and the manual page lists it.
TEST(Guide, SendsTheSysopToTheCheckBeforeTheFirstResetAndWhenSomethingGoesWrong) {
  const std::string readme = read_bytes(source + "/README.md");
  const std::string make_the_screen = between(readme, "### 3. Make the screen", "\n### ");
  const auto check = make_the_screen.find("quendrix --check CALLERS.ANS\n```");
  ASSERT_NE(check, std::string::npos) << make_the_screen;
  EXPECT_LT(check, make_the_screen.find("quendrix CALLERS.ANS RESET\n```"));
  EXPECT_NE(between(readme, "## When something goes wrong", "\n## ").find("`quendrix --check CALLERS.ANS`"),
            std::string::npos);

  const std::string windows = joined(lines_of(read_bytes(source + "/doc/README.TXT")));
  const std::string first_run = between(windows, "2. THE FIRST RUN", "\n3. ");
  const auto slash_check = first_run.find("  C:\\TG\\quendrix.exe /CHECK CALLERS.ANS\n");
  ASSERT_NE(slash_check, std::string::npos) << first_run;
  EXPECT_LT(slash_check, first_run.find("  C:\\TG\\quendrix.exe CALLERS.ANS RESET\n"));
  EXPECT_NE(between(windows, "8. MESSAGES AND EXIT CODES", "\n9. ").find("quendrix.exe /CHECK CALLERS.ANS"),
            std::string::npos);

  const std::string manual = read_bytes(source + "/doc/quendrix.1");
  EXPECT_NE(between(manual, ".SH SYNOPSIS", ".SH DESCRIPTION").find(".B quendrix \\-\\-check\n.I screen\n"),
            std::string::npos);
  EXPECT_NE(manual.find(".SS \"The set\\-up check\"\n"), std::string::npos);
}

// The README's report of a board before its first reset ends as the
// check's own does.
TEST(Guide, TheReadmesCheckEndsAsTheCheckDoes) {
  const std::string shown = readme_block("```\nWhat a run would meet\n");
  board b;
  const run_result r = b.run({"--check", "CALLERS.ANS"});
  EXPECT_EQ(r.exit_code, 1);
  const std::string out = joined(lines_of(r.out));
  ASSERT_GE(out.size(), shown.size());
  EXPECT_EQ("What a run would meet\n" + shown, out.substr(out.rfind("What a run would meet\n")));
}

// The Windows path of a host path under wine, whose drive Z: is the root.
std::string under_wine(const std::string& host) {
  std::string path = "Z:" + host;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

// README.TXT's node loop for Telegard in the DOS subsystem, as cmd runs it
// (wine's, the only one here): the board in its own directory with
// STATUS.DAT's paths on the board's own drive, so that no variable is set,
// and a stand-in for Telegard that takes the call and asks the loop to end.
TEST(WindowsGuide, TheDosSubsystemsNodeLoopRunsQuendrixAfterTheCall) {
  if (!testing_windows_program()) GTEST_SKIP() << "the loop is cmd's, run under wine with quendrix.exe";
  std::vector<std::string> loop;
  bool in = false;
  for (const std::string& line : lines_of(read_bytes(source + "/doc/README.TXT"))) {
    if (line == "  @ECHO OFF") in = true;
    if (!in) continue;
    loop.push_back(line.substr(2));
    if (line == "  DEL NODE1.END") break;
  }
  ASSERT_EQ(loop.size(), 11U) << joined(loop);
  ASSERT_EQ(loop[1], "CD /D C:\\TG");
  ASSERT_EQ(loop[6], "C:\\TG\\quendrix.exe CALLERS.ANS");

  board b;
  const std::string here = under_wine(b.root());
  b.status.gfilepath = pascal(here + "\\GFILES\\", 80);
  b.status.afilepath = pascal(here + "\\AFILES\\", 80);
  b.status.trappath = pascal(here + "\\LOGS\\", 80);
  b.save_status();
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  b.logon("Dark Rider", 17);
  b.log(hung_up_line);
  loop[1] = "CD /D " + here;
  loop[6] = under_wine(quendrix_binary()) + " CALLERS.ANS";
  std::string batch;
  for (const std::string& line : loop) batch += line + "\r\n";
  write_bytes(b.path("NODE1.BAT"), batch);
  write_bytes(b.path("BBS.BAT"), "@ECHO OFF\r\nECHO %1>>CALLS.TXT\r\nECHO.>NODE1.END\r\n");

  run_options o;
  o.directory = b.root();
  const run_result r = run_program("cmd.exe", {"/c", "NODE1.BAT"}, o);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "\a" + expected::sweep());
  EXPECT_NE(r.err.find(expected::said(expected::added_caller(17, "Dark Rider", "call 1, hung up"))), std::string::npos)
      << r.err;
  EXPECT_EQ(read_bytes(b.path("CALLS.TXT")), "-Q\r\n");
  EXPECT_FALSE(file_exists(b.path("NODE1.END")));
  EXPECT_EQ(b.screen("CALLERS.ANS"), expected::day({{17, "Dark Rider", 1, '*', 0, 0, 0, 0, 0}}, {.hangups = 1}));
}

}  // namespace
}  // namespace quendrix::testing
