// The shipped batch file in a real DOS emulator: Debian's DOSBox, headless,
// with the board mounted as drive C: and `quendrix --watch` on the host.
// Telegard is played by a stand-in: a batch file in the board's directory
// that marks the start of a call and waits for the test, which plays
// Telegard's writes on the host, to let the call end. The screen must come
// out as the same calls with command-line runs give it on a twin board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "e2e/runner_process.h"
#include "support/board.h"
#include "support/expected_screen.h"
#include "support/files.h"
#include "support/temp_dir.h"

extern char** environ;

namespace quendrix::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

const std::string shipped_batch = std::string(QUENDRIX_SOURCE_DIR) + "/doc/QUENDRIX.BAT";

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::optional<std::string> dosbox_program() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/games"}) {
    const std::string path = std::string(dir) + "/dosbox";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}

// DOSBox with no window and no sound, its settings in a file of our own
// (HOME too, so that the user's are neither read nor written); the
// autoexec mounts the board, calls the shipped batch file, then exits.
class dosbox {
 public:
  dosbox(const std::string& program, const std::string& board_root) {
    const std::string conf = home_ / "quendrix-test.conf";
    write_bytes(conf,
                "[sdl]\nfullscreen=false\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
                "[autoexec]\nMOUNT C \"" +
                    board_root + "\"\nC:\nCALL QUENDRIX.BAT\nEXIT\n");
    std::vector<std::string> env_strings;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name != "HOME" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER") env_strings.push_back(entry);
    }
    env_strings.push_back("HOME=" + home_.path());
    env_strings.push_back("SDL_VIDEODRIVER=dummy");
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

void drive_c_board(board& b) {
  b.status.gfilepath = pascal("C:\\GFILES\\", 80);
  b.status.afilepath = pascal("C:\\AFILES\\", 80);
  b.status.trappath = pascal("C:\\LOGS\\", 80);
  b.save_status();
  run_options options;
  options.env = {{"QUENDRIX_DRIVE_C", b.root()}};
  ASSERT_EQ(b.run({"CALLERS.ANS", "RESET"}, options).exit_code, 0);
}

std::map<std::string, std::string> board_files(const board& b) {
  auto files = tree_bytes(b.root());
  std::erase_if(files, [](const auto& f) {
    return !(f.first == "STATUS.DAT" || f.first.rfind("GFILES", 0) == 0 || f.first.rfind("AFILES", 0) == 0 ||
             f.first.rfind("LOGS", 0) == 0);
  });
  return files;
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

TEST(Emulator, TheShippedBatchFileAndTheRunnerRecordEachCall) {
  const auto program = dosbox_program();
  if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
  const auto t0 = clock_type::now();

  board watched;
  board twin;
  drive_c_board(watched);
  drive_c_board(twin);
  write_bytes(watched.path("QUENDRIX.BAT"), read_bytes(shipped_batch));
  // Telegard's stand-in: it says a call began, with the arguments it was
  // given, and returns once the test has played the call.
  write_bytes(watched.path("BBS.BAT"), dos_text({"@ECHO OFF", "ECHO %1>INCALL.FLG", ":WAIT", "RESCAN",
                                                 "IF NOT EXIST CALLEND.FLG GOTO WAIT", "DEL CALLEND.FLG"}));

  runner_process runner(watched.root(), {{"QUENDRIX_DRIVE_C", watched.root()}});
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  dosbox emulator(*program, watched.root());

  run_options twin_options;
  twin_options.env = {{"QUENDRIX_DRIVE_C", twin.root()}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const std::string when = "call " + std::to_string(i + 1) + ", " + calls[i].what;
    // Created, then written when DOS closes it.
    const auto started = [&] {
      std::error_code none_yet;
      return fs::file_size(watched.path("INCALL.FLG"), none_yet) > 0 && !none_yet;
    };
    ASSERT_TRUE(eventually(started, 15s)) << when << ": Telegard was not started\n" << emulator.output();
    EXPECT_EQ(read_bytes(watched.path("INCALL.FLG")), "-Q\r\n") << when;
    fs::remove(watched.path("INCALL.FLG"));

    calls[i].play(watched);
    calls[i].play(twin);
    const run_result direct = twin.run({"CALLERS.ANS"}, twin_options);
    if (i + 1 == calls.size()) write_bytes(watched.path("NODE1.END"), "");
    write_bytes(watched.path("CALLEND.FLG"), "");

    ASSERT_TRUE(runner.wait_for_log_lines(i + 2, 15s)) << when << ": no answer\n" << runner.log();
    EXPECT_EQ(runner.log_lines()[i + 1], expected_log("NODE1.QRQ", direct)) << when;
    EXPECT_EQ(read_bytes(watched.path("NODE1.QRS")), expected_outcome(direct)) << when;
    EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "") << when;
  }

  // NODE1.END ends the loop after the last call, and the emulator with it.
  ASSERT_EQ(emulator.wait(15s), 0) << emulator.output();
  const auto took = clock_type::now() - t0;
  EXPECT_FALSE(file_exists(watched.path("NODE1.END")));
  EXPECT_FALSE(file_exists(watched.path("NODE1.QRQ")));
  EXPECT_FALSE(file_exists(watched.path("INCALL.FLG")));
  EXPECT_EQ(read_bytes(watched.path("AFILES/CALLERS.ANS")), read_bytes(twin.path("AFILES/CALLERS.ANS")));
  // And as the tests' own screen pieces spell it out: two rows (the call
  // between them recorded nobody), each row written 611 bytes before the
  // end of the screen before it.
  EXPECT_EQ(read_bytes(watched.path("AFILES/CALLERS.ANS")),
            expected::fresh("The Test Board 555-555-0100").substr(0, 772) +
                expected::row({17, "Dark Rider", 1, '*', 2, 0, 0, 3, 420}) +
                expected::tail({0, 1, 2, 0, 0, 3, 420}).substr(0, 625 - 611) +
                expected::row({5, "Lady Grey <new>", 2, ' ', 0, 1, 55, 0, 0}) +
                expected::tail({1, 1, 2, 1, 55, 3, 420}));
  EXPECT_EQ(files_that_differ(board_files(watched), board_files(twin)), "");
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

TEST(Emulator, TheShippedBatchFileRunsADosProgramAsTelegardAndGoesOn) {
  const auto program = dosbox_program();
  if (!program) GTEST_SKIP() << "dosbox is not installed; bash tools/install-deps.sh test installs it";
  board watched;
  drive_c_board(watched);
  write_bytes(watched.path("QUENDRIX.BAT"), read_bytes(shipped_batch));
  write_bytes(watched.path("BBS.EXE"), tiny_exe());

  runner_process runner(watched.root(), {{"QUENDRIX_DRIVE_C", watched.root()}});
  ASSERT_TRUE(runner.wait_for_log_lines(1)) << runner.log();
  dosbox emulator(*program, watched.root());
  // The program ran, and the batch file went on to its request.
  ASSERT_TRUE(runner.wait_for_log_lines(2, 15s)) << runner.log() << emulator.output();
  write_bytes(watched.path("NODE1.END"), "");
  ASSERT_EQ(emulator.wait(15s), 0) << emulator.output();
  EXPECT_EQ(read_bytes(watched.path("RAN.FLG")), " -Q");
  EXPECT_FALSE(file_exists(watched.path("NODE1.END")));
  runner.signal(SIGTERM);
  EXPECT_EQ(runner.wait().exit_code, 0);
  const auto lines = runner.log_lines();
  ASSERT_GE(lines.size(), 3U);
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "NODE1.QRQ: no logon since the last run");
}

}  // namespace
}  // namespace quendrix::testing
