// What the sysop reads says what the tests run: the README, the manual page
// and the Windows ZIP's README.TXT show the shipped batch file and DOSBox
// settings line for line, and README.TXT is DOS text that any Windows
// editor and an 80-column console show as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/files.h"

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

}  // namespace
}  // namespace quendrix::testing
