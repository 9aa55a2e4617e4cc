// What the sysop reads says what the tests run: the README, the manual page
// and the Windows ZIP's README.TXT show the shipped batch file and DOSBox
// settings line for line, README.TXT is DOS text that any Windows editor
// and an 80-column console show as it is, and its node loop for the DOS
// subsystem runs under wine's cmd.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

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

// The project is under the MIT licence, and says so the same way wherever
// a sysop finds it: LICENSE in the sources (and, with DOS line ends, the
// ZIPs' LICENSE.TXT), and the Debian package's copyright file, whose
// licence paragraph is LICENSE's text in that file's format (Debian names
// the MIT licence Expat).
TEST(Guide, TheLicenceIsMitAndTheSameInTheSourcesAndThePackage) {
  const std::vector<std::string> licence = lines_of(read_bytes(source + "/LICENSE"));
  ASSERT_GE(licence.size(), 5U);
  EXPECT_EQ(licence[0], "MIT License");
  EXPECT_EQ(licence[2], "Copyright (c) 2026 the Quendrix developers");
  const std::string text = joined(licence);
  for (const std::string words : {"Permission is hereby granted, free of charge, to any person obtaining a copy\n",
                                  "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n",
                                  "The above copyright notice and this permission notice shall be included in all\n",
                                  "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"})
    EXPECT_NE(text.find(words), std::string::npos) << words;

  std::vector<std::string> paragraph{"Files: *", "Copyright: 2026 the Quendrix developers", "License: Expat"};
  for (std::size_t i = 4; i < licence.size(); ++i) paragraph.push_back(licence[i].empty() ? " ." : " " + licence[i]);
  const std::string copyright = read_bytes(source + "/doc/copyright");
  EXPECT_NE(copyright.find("\n\n" + joined(paragraph)), std::string::npos) << copyright;
  EXPECT_EQ(copyright.substr(copyright.size() - joined(paragraph).size()), joined(paragraph));
}

// An XML element: its name, attributes, text and children, as far as a
// task's definition uses them.
struct xml_element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<xml_element> children;
  // The one child of that name; a test fails on none or several.
  [[nodiscard]] const xml_element& operator[](const std::string& child) const {
    const xml_element* found = nullptr;
    for (const xml_element& c : children) {
      if (c.name != child) continue;
      if (found != nullptr) throw std::runtime_error("more than one " + child + " in " + name);
      found = &c;
    }
    if (found == nullptr) throw std::runtime_error("no " + child + " in " + name);
    return *found;
  }
};

// A strict reading of a document without entities beyond the five XML
// predefines: the declaration, comments, elements with attributes, text;
// anything else (a tag left open, a stray '<' or '&') throws.
class xml_reader {
 public:
  explicit xml_reader(std::string text) : t_(std::move(text)) {}
  xml_element document() {
    if (t_.rfind("<?xml ", 0) != 0) throw std::runtime_error("no XML declaration");
    declaration = t_.substr(0, t_.find("?>") + 2);
    at_ = declaration.size();
    skip_misc();
    xml_element root = element();
    skip_misc();
    if (at_ != t_.size()) throw std::runtime_error("more after the root element");
    return root;
  }
  std::string declaration;

 private:
  void skip_blanks() {
    while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\r' || t_[at_] == '\n')) ++at_;
  }
  void skip_misc() {
    for (;;) {
      skip_blanks();
      if (t_.compare(at_, 4, "<!--") != 0) return;
      const auto end = t_.find("-->", at_ + 4);
      if (end == std::string::npos) throw std::runtime_error("a comment that does not end");
      at_ = end + 3;
    }
  }
  std::string name() {
    const std::size_t from = at_;
    while (at_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[at_])) != 0 || t_[at_] == '_' ||
                               t_[at_] == ':' || t_[at_] == '-' || t_[at_] == '.'))
      ++at_;
    if (at_ == from) throw std::runtime_error("a name expected at " + std::to_string(from));
    return t_.substr(from, at_ - from);
  }
  std::string unescaped(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '<') throw std::runtime_error("a '<' in text");
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      static const std::map<std::string, char> entities{
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
      const auto semi = raw.find(';', i);
      const auto e = semi == std::string::npos ? entities.end() : entities.find(raw.substr(i, semi - i + 1));
      if (e == entities.end()) throw std::runtime_error("an entity XML does not define");
      out += e->second;
      i = semi;
    }
    return out;
  }
  xml_element element() {
    if (t_[at_] != '<') throw std::runtime_error("an element expected");
    ++at_;
    xml_element e;
    e.name = name();
    for (;;) {
      skip_blanks();
      if (t_.compare(at_, 2, "/>") == 0) {
        at_ += 2;
        return e;
      }
      if (t_[at_] == '>') break;
      const std::string attribute = name();
      if (t_[at_] != '=' || t_[at_ + 1] != '"') throw std::runtime_error("an attribute without a quoted value");
      const auto end = t_.find('"', at_ + 2);
      e.attributes[attribute] = unescaped(t_.substr(at_ + 2, end - at_ - 2));
      at_ = end + 1;
    }
    ++at_;
    for (;;) {
      const auto lt = t_.find('<', at_);
      if (lt == std::string::npos) throw std::runtime_error(e.name + " does not end");
      e.text += unescaped(t_.substr(at_, lt - at_));
      at_ = lt;
      if (t_.compare(at_, 4, "<!--") == 0) {
        skip_misc();
      } else if (t_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        if (name() != e.name || t_[at_] != '>') throw std::runtime_error(e.name + " ends with another name");
        ++at_;
        if (!e.children.empty()) e.text.clear();  // the blanks between children
        return e;
      } else {
        e.children.push_back(element());
      }
    }
  }
  std::string t_;
  std::size_t at_ = 0;
};

// The runner's scheduled task as the ZIPs ship it, for schtasks /create
// /xml. Task Scheduler stops a task after 72 hours unless its definition
// says otherwise, and by default neither starts it on battery nor lets it
// run on: the runner must run as long as Windows does. The file is UTF-16
// little-endian with its byte order mark and says so, as Task Scheduler
// writes its own exports; schtasks refuses UTF-8 labelled UTF-16 and UTF-8
// with a byte order mark.
TEST(WindowsGuide, TheScheduledTaskRunsTheRunnerWithoutAnEnd) {
  const std::string bytes = read_bytes(source + "/doc/QUENDRIX.XML");
  ASSERT_GE(bytes.size(), 2U);
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "no UTF-16 little-endian byte order mark";
  ASSERT_EQ(bytes.size() % 2, 0U);
  std::string text;
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    ASSERT_EQ(bytes[i + 1], '\0') << "a character beyond ASCII at byte " << i;
    ASSERT_NE(bytes[i], '\0');
    text += bytes[i];
  }
  // DOS text, as Notepad keeps it.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "a line feed without CR at " << i;
    }
  }

  xml_reader reader(text);
  const xml_element task = reader.document();
  EXPECT_EQ(reader.declaration, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  EXPECT_EQ(task.name, "Task");
  EXPECT_EQ(task.attributes.at("xmlns"), "http://schemas.microsoft.com/windows/2004/02/mit/task");
  // Version 1.2, whose elements every Windows from 7 on knows.
  EXPECT_EQ(task.attributes.at("version"), "1.2");
  const xml_element& settings = task["Settings"];
  EXPECT_EQ(settings["ExecutionTimeLimit"].text, "PT0S");
  EXPECT_EQ(settings["DisallowStartIfOnBatteries"].text, "false");
  EXPECT_EQ(settings["StopIfGoingOnBatteries"].text, "false");
  EXPECT_EQ(settings["Enabled"].text, "true");
  EXPECT_EQ(settings["AllowHardTerminate"].text, "true");  // schtasks /end ends it
  EXPECT_EQ(settings["RunOnlyIfIdle"].text, "false");
  // Not below a normal program, which a node's busy DOSBox would starve.
  EXPECT_LE(std::stoi(settings["Priority"].text), 6);
  EXPECT_EQ(task["Triggers"]["BootTrigger"]["Enabled"].text, "true");
  EXPECT_EQ(task["Triggers"].children.size(), 1U);
  // SYSTEM, as README.TXT says.
  const xml_element& principal = task["Principals"]["Principal"];
  EXPECT_EQ(principal["UserId"].text, "S-1-5-18");
  EXPECT_EQ(task["Actions"].attributes.at("Context"), principal.attributes.at("id"));
  const std::string command = task["Actions"]["Exec"]["Command"].text;
  EXPECT_EQ(command, "C:\\QUENDRIX\\RUNNER.BAT");
  // README.TXT makes that batch file, and the task from this file.
  const std::string guide = joined(lines_of(read_bytes(source + "/doc/README.TXT")));
  EXPECT_NE(guide.find("C:\\QUENDRIX\\RUNNER.BAT"), std::string::npos);
  EXPECT_NE(guide.find("  schtasks /create /tn \"Quendrix runner\" /xml C:\\QUENDRIX\\QUENDRIX.XML\n"),
            std::string::npos);
}

// A document this reading refuses, so that the test above cannot pass on
// a file Task Scheduler would find malformed.
TEST(WindowsGuide, TheTasksReadingRefusesWhatIsNotWellFormed) {
  for (const std::string bad :
       {"<?xml version=\"1.0\"?>\r\n<Task><Settings></Task>", "<?xml version=\"1.0\"?><Task>a < b</Task>",
        "<?xml version=\"1.0\"?><Task>&nbsp;</Task>", "<?xml version=\"1.0\"?><Task/><Task/>", "<Task/>"})
    EXPECT_THROW(xml_reader(bad).document(), std::runtime_error) << bad;
  EXPECT_EQ(xml_reader("<?xml version=\"1.0\"?><!-- x --><T a=\"&amp;\"><U>v</U></T>").document()["U"].text, "v");
}

// Text with every run of blanks and line ends as one blank, to find a
// claim however the README's lines wrap it.
std::string flowed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// The README's claims as a sysop checks them: what the program prints
// with no arguments and no terminal, build commands that use the
// machine's processors, and a second node's settings made as it says.
TEST(Guide, TheReadmesClaimsAreWhatHappens) {
  const std::string readme = flowed(read_bytes(source + "/README.md"));
  EXPECT_NE(readme.find("without a terminal, standard output gets only its bell and ten line breaks"),
            std::string::npos);
  temp_dir nowhere;
  run_options o;
  o.directory = nowhere.path();
  const run_result r = run_program(quendrix_binary(), {}, o);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "\a" + expected::line_breaks(10));

  std::size_t builds = 0;
  for (const std::string& line : lines_of(read_bytes(source + "/README.md"))) {
    for (std::size_t at = line.find("cmake --build"); at != std::string::npos;
         at = line.find("cmake --build", at + 1)) {
      ++builds;
      const std::string rest = line.substr(at);
      const std::string command = rest.substr(0, rest.find("&&"));
      EXPECT_NE(command.find(" -j\"$(nproc)\""), std::string::npos) << line;
    }
  }
  EXPECT_GE(builds, 5U);

  // The second node: the README's sed over the first node's settings.
  EXPECT_NE(readme.find("sed 's/NODE1/NODE2/' /srv/dos/node1.conf >/srv/dos/node2.conf"), std::string::npos);
  temp_dir dir;
  write_bytes(dir / "node1.conf", read_bytes(source + "/doc/dosbox-node.conf"));
  const run_result sed =
      run_program("sh", {"-c", "sed 's/NODE1/NODE2/' " + dir / "node1.conf" + " >" + dir / "node2.conf"}, o);
  ASSERT_EQ(sed.exit_code, 0);
  const std::string second = read_bytes(dir / "node2.conf");
  EXPECT_NE(second.find("CALL QUENDRIX.BAT NODE2\n"), std::string::npos) << second;
  EXPECT_EQ(second.find("NODE1"), std::string::npos) << second;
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
