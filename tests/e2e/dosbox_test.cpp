// The shipped batch file and DOSBox settings in a real DOS emulator:
// Debian's DOSBox, headless, with the board at C:\TG and `quendrix --watch`
// on the host. Telegard is played by a stand-in: a batch file in the board's
// directory that marks the start of a call and waits for the test, which
// plays Telegard's writes on the host, to let the call end. The screen must
// come out as the same calls with command-line runs give it on a twin
// board, and the node's window must show what the sysop needs to see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "support/x_display.h"

extern char** environ;

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using clock_type = std::chrono::steady_clock;

const std::string source_dir = QUENDRIX_SOURCE_DIR;
const std::string shipped_batch = source_dir + "/doc/QUENDRIX.BAT";
// The drive C: that the shipped settings mount, which the tests replace.
const std::string shipped_drive = "MOUNT C /srv/dos/c\n";

// Whether DOS has written the file: it is created, then written when DOS
// closes it.
bool written(const std::string& path) {
  std::error_code none_yet;
  return fs::file_size(path, none_yet) > 0 && !none_yet;
}

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// `text` with its one `from` replaced by `to`.
std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos)
    throw std::runtime_error("not found exactly once: " + from);
  return text.replace(at, from.size(), to);
}

// The shipped settings `name`, with drive C: at `drive`.
std::string shipped_settings(const std::string& name, const std::string& drive) {
  return replaced_once(read_bytes(source_dir + "/doc/" + name), shipped_drive, "MOUNT C \"" + drive + "\"\n");
}

std::optional<std::string> dosbox_program() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/games"}) {
    const std::string path = std::string(dir) + "/dosbox";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// DOSBox with no window and no sound (SDL's dummy drivers) and the given
// settings, in a HOME of its own so that the user's are neither read nor
// written.
class dosbox {
 public:
  // With `display`, a real window on that X display instead of none.
  dosbox(const std::string& program, const std::string& settings, const std::string& display = "") {
    const std::string conf = home_ / "quendrix-test.conf";
    write_bytes(conf, settings);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "HOME" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER" && name != "DISPLAY")
        env_strings.push_back(entry);
    }
    env_strings.push_back("HOME=" + home_.path());
    if (display.empty()) {
      env_strings.push_back("SDL_VIDEODRIVER=dummy");
    } else {
      env_strings.push_back("DISPLAY=" + display);
    }
    env_strings.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string output = home_ / "output";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int null_fd = ::open("/dev/null", O_RDONLY);
      const int out_fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(null_fd, STDIN_FILENO);
      ::dup2(out_fd, STDOUT_FILENO);
      ::dup2(out_fd, STDERR_FILENO);
      ::execle(program.c_str(), program.c_str(), "-conf", conf.c_str(), static_cast<char*>(nullptr), envp.data());
      ::_exit(127);
    }
  }
  dosbox(const dosbox&) = delete;
  dosbox& operator=(const dosbox&) = delete;
  ~dosbox() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait_for(pid_);
    }
  }

  // DOSBox's exit code, or -1 when it did not end in time (it is killed).
  int wait(std::chrono::milliseconds limit) {
    int status = 0;
    const bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[nodiscard]] std::string output() const { return read_bytes(home_ / "output"); }

 private:
  temp_dir home_;
  int pid_ = -1;
};

// The emulator's drive C:, with the board's main directory at C:\TG (a
// link to the board), as /srv/dos/c holds /srv/dos/c/tg.
class drive_c {
 public:
  drive_c() {
    fs::create_directory_symlink(b.root(), drive_ / "TG");
    b.status.gfilepath = pascal("C:\\TG\\GFILES\\", 80);
    b.status.afilepath = pascal("C:\\TG\\AFILES\\", 80);
    b.status.trappath = pascal("C:\\TG\\LOGS\\", 80);
    b.save_status();
  }
  [[nodiscard]] const std::string& root() const { return drive_.path(); }
  [[nodiscard]] std::map<std::string, std::string> env() const { return {{"QUENDRIX_DRIVE_C", root()}}; }
  [[nodiscard]] run_result run(const std::vector<std::string>& args) const {
    run_options options;
    options.env = env();
    return b.run(args, options);
  }

  board b;

 private:
  temp_dir drive_;
};

// The board's own files, read only where the runs write: the batch file
// removes its own files in the board's directory meanwhile.
std::map<std::string, std::string> board_files(const board& b) {
  std::map<std::string, std::string> files{{"STATUS.DAT", read_bytes(b.status_path())}};
  for (const std::string dir : {"GFILES", "AFILES", "LOGS"})
    for (const auto& [name, bytes] : tree_bytes(b.path(dir))) files[dir + "/" + name] = bytes;
  return files;
}

// A DOS program that writes the text screen, 80 by 25 characters each
// with its colour, from B800:0000 to SCREEN.BIN: 34 bytes of 8086 code,
// assembled by hand, and the file's name.
//   mov ah,3Ch / xor cx,cx / mov dx,name / int 21h / mov bx,ax
//   mov ax,0B800h / mov ds,ax / xor dx,dx / mov cx,4000 / mov ah,40h / int 21h
//   mov ah,3Eh / int 21h / mov ax,4C00h / int 21h / name: "SCREEN.BIN", 0
std::string screen_shot_com() {
  return std::string(
      "\xB4\x3C\x31\xC9\xBA\x22\x01\xCD\x21\x89\xC3\xB8\x00\xB8\x8E\xD8\x31\xD2\xB9\xA0\x0F\xB4\x40\xCD"
      "\x21\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21SCREEN.BIN\x00",
      45);
}

// The rows of such a screen, without their trailing blanks.
std::vector<std::string> screen_rows(const std::string& shot) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < 25 && (row + 1) * 160 <= shot.size(); ++row) {
    std::string text;
    for (std::size_t col = 0; col < 80; ++col) text += shot[row * 160 + col * 2];
    text.erase(text.find_last_not_of(" \0"s) + 1);
    rows.push_back(text);
  }
  return rows;
}

// What TYPE shows of an outcome: its lines, the bells heard and not seen.
std::vector<std::string> shown_lines(const std::string& outcome) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : outcome) {
    if (c == '\a' || c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "|\n";
  return text;
}

// Telegard's stand-in: it takes a picture of the node's window as the call
// begins (what the last answer left there), says a call began with the
// arguments it was given, and returns once the test has played the call.
std::string stand_in_for_telegard() {
  return dos_text({"@ECHO OFF", "SHOT", "ECHO %1>INCALL.FLG", ":WAIT", "RESCAN >NUL",
                   "IF NOT EXIST CALLEND.FLG GOTO WAIT", "DEL CALLEND.FLG"});
}

// One call as Telegard makes it; done on both boards alike.
struct call {
  std::string what;
  std::function<void(board&)> play;
};

const std::vector<call> calls{
    {"a caller with posts and downloads who hung up",
     [](board& b) {
       b.logon("Dark Rider", 17);
       b.status.pubpost = static_cast<std::int16_t>(b.status.pubpost + 2);
       b.status.downloads = static_cast<std::int16_t>(b.status.downloads + 3);
       b.status.dk += 420;
       b.save_status();
       b.log(hung_up_line);
     }},
    {"a caller who dropped before logging on", [](board& b) { b.log("   Incorrect password entered\r\n"); }},
    {"a new user with an upload",
     [](board& b) {
       b.status.newusers = static_cast<std::int16_t>(b.status.newusers + 1);
       b.logon("Lady Grey", 5);
       b.status.uploads = static_cast<std::int16_t>(b.status.uploads + 1);
       b.status.uk += 55;
       b.save_status();
     }},
};

// The node as doc/dosbox-node.conf starts it, with QUENDRIX.BAT exactly as
// shipped: three calls, each answer shown in the node's window, and
// NODE1.END ending the loop and the emulator.
TEST(Emulator, TheShippedBatchFileAndTheRunnerRecordEachCall) {
  const auto program = dosbox_program();
  if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
  const auto t0 = clock_type::now();

  drive_c watched;
  drive_c twin;
  board& node = watched.b;
  ASSERT_EQ(watched.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  ASSERT_EQ(twin.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  write_bytes(node.path("QUENDRIX.BAT"), read_bytes(shipped_batch));
  write_bytes(node.path("BBS.BAT"), stand_in_for_telegard());
  write_bytes(node.path("SHOT.COM"), screen_shot_com());

  runner_process runner(node.root(), watched.env());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  dosbox emulator(*program, shipped_settings("dosbox-node.conf", watched.root()));

  std::string last_outcome;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string when = "call " + std::to_string(i + 1) + ", " + calls[i].what;
    ASSERT_TRUE(eventually([&] { return written(node.path("INCALL.FLG")); }, 15s))
        << when << ": Telegard was not started\n"
        << emulator.output();
    EXPECT_EQ(read_bytes(node.path("INCALL.FLG")), "-Q\r\n") << when;
    fs::remove(node.path("INCALL.FLG"));
    // The last answer, as the node's window shows it: the one line said
    // when the wait began, then the outcome, and nothing of RESCAN's.
    const std::vector<std::string> rows = screen_rows(read_bytes(node.path("SCREEN.BIN")));
    for (const std::string& row : rows) EXPECT_EQ(row.find("Drive cache cleared"), std::string::npos) << when;
    if (!last_outcome.empty()) {
      std::vector<std::string> want{"Waiting for quendrix --watch on the host to answer NODE1.QRQ..."};
      for (const std::string& line : shown_lines(last_outcome)) want.push_back(line);
      const auto waiting = std::find(rows.rbegin(), rows.rend(), want[0]);
      ASSERT_NE(waiting, rows.rend()) << when << "\n" << joined(rows);
      const std::vector<std::string> shown(waiting.base() - 1, rows.end());
      ASSERT_GE(shown.size(), want.size()) << when << "\n" << joined(rows);
      EXPECT_EQ(joined({shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(want.size())}), joined(want))
          << when;
    }

    calls[i].play(node);
    calls[i].play(twin.b);
    const run_result direct = twin.run({"CALLERS.ANS"});
    if (i + 1 == calls.size()) write_bytes(node.path("NODE1.END"), "");
    write_bytes(node.path("CALLEND.FLG"), "");

    ASSERT_TRUE(runner.wait_for_log_lines(i + 2, 15s)) << when << ": no answer\n" << runner.log();
    EXPECT_EQ(runner.log_lines()[i + 1], expected_log("NODE1.QRQ", direct)) << when;
    last_outcome = expected_outcome(direct);
    EXPECT_EQ(read_bytes(node.path("NODE1.QRS")), last_outcome) << when;
    EXPECT_EQ(files_that_differ(board_files(node), board_files(twin.b)), "") << when;
  }

  // NODE1.END ends the loop after the last call, and the emulator with it.
  ASSERT_EQ(emulator.wait(15s), 0) << emulator.output();
  const auto took = clock_type::now() - t0;
  EXPECT_FALSE(file_exists(node.path("NODE1.END")));
  EXPECT_FALSE(file_exists(node.path("NODE1.QRQ")));
  EXPECT_FALSE(file_exists(node.path("INCALL.FLG")));
  // And as the tests' own screen pieces spell it out: two rows (the call
  // between them recorded nobody), each row written 611 bytes before the
  // end of the screen before it.
  EXPECT_EQ(read_bytes(node.path("AFILES/CALLERS.ANS")),
            expected::fresh("The Test Board 555-555-0100").substr(0, 772) +
                expected::row({17, "Dark Rider", 1, '*', 2, 0, 0, 3, 420}) +
                expected::tail({0, 1, 2, 0, 0, 3, 420}).substr(0, 625 - 611) +
                expected::row({5, "Lady Grey <new>", 2, ' ', 0, 1, 55, 0, 0}) +
                expected::tail({1, 1, 2, 1, 55, 3, 420}));
  EXPECT_EQ(files_that_differ(board_files(node), board_files(twin.b)), "");
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
  EXPECT_EQ(runner.log_lines().size(), calls.size() + 2) << runner.log();
  std::cout << "[ measured ] " << calls.size() << " calls through DOSBox and the runner in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
}

// A DOS program in Telegard's place: 39 bytes of 8086 code, assembled by
// hand, that write the program's command tail to RAN.FLG and exit.
//   mov ax,cs / mov ds,ax / mov ah,3Ch / xor cx,cx / mov dx,name / int 21h
//   mov bx,ax / push es / pop ds / xor ch,ch / mov cl,[80h] / mov dx,81h
//   mov ah,40h / int 21h / mov ah,3Eh / int 21h / mov ax,4C00h / int 21h
//   name: "RAN.FLG", 0
std::string tiny_exe() {
  const std::string code(
      "\x8C\xC8\x8E\xD8\xB4\x3C\x31\xC9\xBA\x27\x00\xCD\x21\x89\xC3\x06\x1F\x30\xED\x8A\x0E\x80\x00"
      "\xBA\x81\x00\xB4\x40\xCD\x21\xB4\x3E\xCD\x21\xB8\x00\x4C\xCD\x21RAN.FLG\x00",
      47);
  const auto word = [](std::size_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  const std::size_t size = 32 + code.size();
  // The EXE header: 32 bytes, no relocations, a 256-byte stack after the code.
  std::string header = "MZ" + word(size % 512) + word((size + 511) / 512) + word(0) + word(2) + word(0x10) +
                       word(0xFFFF) + word(0) + word(0x100) + word(0) + word(0) + word(0) + word(0x1C) + word(0);
  header.resize(32, '\0');
  return header + code;
}

// The node's name is the batch file's argument, NODE1 without one: its
// requests and its end file carry it.
struct node_case {
  std::string what;
  std::string call_line;  // in the settings' [autoexec]
  std::string node;
};

void PrintTo(const node_case& c, std::ostream* os) { *os << c.what; }

class EmulatorNodes : public ::testing::TestWithParam<node_case> {};

TEST_P(EmulatorNodes, TheShippedBatchFileRunsADosProgramAsTelegardAndGoesOn) {
  const node_case& c = GetParam();
  const auto program = dosbox_program();
  if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
  drive_c watched;
  board& node = watched.b;
  ASSERT_EQ(watched.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  write_bytes(node.path("QUENDRIX.BAT"), read_bytes(shipped_batch));
  write_bytes(node.path("BBS.EXE"), tiny_exe());

  runner_process runner(node.root(), watched.env());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  dosbox emulator(*program, replaced_once(shipped_settings("dosbox-node.conf", watched.root()),
                                          "CALL QUENDRIX.BAT NODE1\n", c.call_line + "\n"));
  // The program ran, and the batch file went on to its request.
  ASSERT_TRUE(runner.wait_for_log_lines(2, 15s)) << runner.log() << emulator.output();
  write_bytes(node.path(c.node + ".END"), "");
  ASSERT_EQ(emulator.wait(15s), 0) << emulator.output();
  EXPECT_EQ(read_bytes(node.path("RAN.FLG")), " -Q");
  EXPECT_FALSE(file_exists(node.path(c.node + ".END")));
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
  const auto lines = runner.log_lines();
  ASSERT_GE(lines.size(), 3U);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    EXPECT_EQ(lines[i], c.node + ".QRQ: " + std::string(expected::no_logon));
}

INSTANTIATE_TEST_SUITE_P(Names, EmulatorNodes,
                         ::testing::Values(node_case{"without a name", "CALL QUENDRIX.BAT", "NODE1"},
                                           node_case{"named NODE2", "CALL QUENDRIX.BAT NODE2", "NODE2"}),
                         case_name());

// A front end that starts DOSBox for each call with doc/dosbox-call.conf:
// Telegard runs with -Q, DOSBox ends with the call by itself, and the front
// end's run on the host records it.
TEST(Emulator, TheShippedSettingsForOneCallEndWithTheCall) {
  const auto program = dosbox_program();
  if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
  drive_c c;
  board& node = c.b;
  ASSERT_EQ(c.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
  write_bytes(node.path("BBS.BAT"), stand_in_for_telegard());
  write_bytes(node.path("SHOT.COM"), screen_shot_com());

  dosbox emulator(*program, shipped_settings("dosbox-call.conf", c.root()));
  ASSERT_TRUE(eventually([&] { return written(node.path("INCALL.FLG")); }, 15s)) << emulator.output();
  calls[0].play(node);
  write_bytes(node.path("CALLEND.FLG"), "");
  ASSERT_EQ(emulator.wait(15s), 0) << "DOSBox did not end with the call\n" << emulator.output();
  EXPECT_EQ(read_bytes(node.path("INCALL.FLG")), "-Q\r\n");

  const run_result r = c.run({"CALLERS.ANS"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, expected::said_line(expected::added_caller(17, "Dark Rider", "call 1, hung up")));
  EXPECT_EQ(read_bytes(node.path("AFILES/CALLERS.ANS")),
            expected::fresh("The Test Board 555-555-0100").substr(0, 772) +
                expected::row({17, "Dark Rider", 1, '*', 2, 0, 0, 3, 420}) + expected::tail({0, 1, 2, 0, 0, 3, 420}));
}

// The node's window itself, as the sysop looks at it: DOSBox 0.74 in a
// real window on an X server of the test's own, read from pictures of the
// window. Nothing is read from inside DOS.
class EmulatorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program = dosbox_program();
    if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
    if (auto missing = x_display_missing()) GTEST_SKIP() << *missing;
    display.emplace();
    ASSERT_EQ(watched.run({"CALLERS.ANS", "RESET"}).exit_code, 0);
    write_bytes(node().path("QUENDRIX.BAT"), read_bytes(shipped_batch));
  }
  board& node() { return watched.b; }
  void start_the_node() {
    emulator.emplace(*program, shipped_settings("dosbox-node.conf", watched.root()), display->name());
    ASSERT_TRUE(eventually([&] { return (window = display->window("DOSBox")).has_value(); }, 15s))
        << "no DOSBox window\n"
        << emulator->output();
  }
  // Whether the window comes to show `line` as a row of its own, looking
  // for at most `limit`; the window's last text is kept for the message.
  bool shows_row(const std::string& line, std::chrono::milliseconds limit = 15s) {
    return eventually(
        [&] {
          shown = display->text_of(*window);
          return std::find(shown.begin(), shown.end(), line) != shown.end();
        },
        limit);
  }
  // Whether the window comes to show `text`, its lines wrapped at the
  // window's 80 columns as DOS wraps them.
  bool shows_text(const std::string& text, std::chrono::milliseconds limit = 15s) {
    const auto without_blanks = [](std::string t) {
      t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
      return t;
    };
    return eventually(
        [&] {
          shown = display->text_of(*window);
          std::string all;
          for (const std::string& row : shown) all += row;
          return without_blanks(all).find(without_blanks(text)) != std::string::npos;
        },
        limit);
  }
  [[nodiscard]] std::string what_it_shows() const { return joined(shown); }

  std::optional<std::string> program;
  std::optional<x_display> display;
  drive_c watched;
  std::optional<dosbox> emulator;
  std::optional<std::string> window;
  std::vector<std::string> shown;
};

const std::string waiting_line = "Waiting for quendrix --watch on the host to answer NODE1.QRQ...";

// With no runner, the node waits: its window shows the line that says so,
// and Ctrl-F9, DOSBox's key to end itself, ends it meanwhile. A bare
// IF EXIST ... GOTO loop never lets DOSBox draw or read its keys: the
// window kept its old picture and the key went unheard.
TEST_F(EmulatorWindow, ShowsTheWaitAndTakesCtrlF9WhileNoRunnerAnswers) {
  write_bytes(node().path("BBS.BAT"), dos_text({"@ECHO OFF", "ECHO %1>INCALL.FLG"}));
  start_the_node();
  EXPECT_TRUE(shows_row(waiting_line)) << what_it_shows();
  EXPECT_TRUE(file_exists(node().path("NODE1.QRQ")));
  display->press(*window, "ctrl+F9");
  EXPECT_NE(emulator->wait(15s), -1) << "Ctrl-F9 did not end DOSBox\n" << what_it_shows();
}

// A runner that waits for a directory (a file system still to be mounted)
// says so in the node's window, below the waiting line; once the directory
// is there it answers, and the window shows the answer.
TEST_F(EmulatorWindow, SaysWhatTheRunnerWaitsForAndThenItsAnswer) {
  // The first call ends at once; the second waits for the test.
  write_bytes(node().path("BBS.BAT"),
              dos_text({"@ECHO OFF", "IF EXIST CALL1.FLG GOTO SECOND", "ECHO.>CALL1.FLG", "GOTO END", ":SECOND",
                        "RESCAN >NUL", "IF NOT EXIST CALLEND.FLG GOTO SECOND", ":END"}));
  fs::rename(node().afiles(), node().path("AFILES.LATER"));
  runner_process runner(node().root(), watched.env());
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  start_the_node();
  EXPECT_TRUE(shows_row(waiting_line)) << what_it_shows();
  const std::string afiles = fs::canonical(node().root()).string() + "/AFILES/";
  EXPECT_TRUE(shows_text("quendrix --watch on the host waits for the ANSI directory C:\\TG\\AFILES\\"))
      << what_it_shows() << runner.log();
  EXPECT_TRUE(file_exists(node().path("NODE1.QRQ")));

  fs::rename(node().path("AFILES.LATER"), node().afiles());
  EXPECT_TRUE(shows_row("quendrix: " + std::string(expected::no_logon))) << what_it_shows() << runner.log();
  EXPECT_TRUE(file_exists(node().path("CALL1.FLG")));
  write_bytes(node().path("NODE1.END"), "");
  write_bytes(node().path("CALLEND.FLG"), "");
  EXPECT_EQ(emulator->wait(15s), 0) << emulator->output();
}

// The pictures are read as the text they show: a known window, made here
// pixel by pixel from the font itself, reads back as its text.
TEST(WindowText, ReadsTheCellsOfAPictureAsTheirCharacters) {
  if (auto missing = x_display_missing()) GTEST_SKIP() << *missing;
  // An xwd picture of two rows of 3 cells: "A-" in grey on black, then a
  // blank row; 32 bits a pixel, least significant byte first.
  const int width = 24;
  const int height = 32;
  std::string xwd(100, '\0');
  const auto put = [&xwd](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) xwd[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
  };
  put(0, 100);  // header size
  put(4, 7);    // version
  put(8, 2);    // ZPixmap
  put(12, 24);  // depth
  put(16, width);
  put(20, height);
  put(28, 0);          // least significant byte first
  put(44, 32);         // bits a pixel
  put(48, width * 4);  // bytes a line
  put(76, 0);          // no colour map
  // The VGA font's A and hyphen, written out from the font's own rows.
  const std::array<std::uint8_t, 16> a{0, 0, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6, 0, 0, 0, 0};
  const std::array<std::uint8_t, 16> dash{0, 0, 0, 0, 0, 0, 0, 0xfe, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string pixels(static_cast<std::size_t>(width * height * 4), '\0');
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      for (int cell = 0; cell < 2; ++cell) {
        const auto& g = cell == 0 ? a : dash;
        if (((g[static_cast<std::size_t>(y)] >> (7 - x)) & 1) == 0) continue;
        const std::size_t at = static_cast<std::size_t>((y * width + cell * 8 + x) * 4);
        pixels[at] = pixels[at + 1] = pixels[at + 2] = static_cast<char>(0xAA);
      }
    }
  }
  EXPECT_EQ(text_of_picture(xwd + pixels), (std::vector<std::string>{"A-", ""}));
}

}  // namespace
}  // namespace quendrix::testing
