// What the sysop sees on the local screen: the real program run on an 80 by
// 25 pseudo-terminal, everything it sends shown on a terminal emulator, and
// the screen compared cell by cell, glyph and colour, with the layout of
// each screen.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>

#include "build_info.h"
#include "console/console.h"
#include "platform/interrupts.h"
#include "support/board.h"
#include "support/case_name.h"
#include "support/expected_output.h"
#include "support/files.h"
#include "support/pty_run.h"
#include "support/vterm_screen.h"

namespace quendrix::testing {
namespace {

// The emulator's palette index of each PC colour the program uses.
constexpr int black = 0;
constexpr int red = 1;
constexpr int green = 2;
constexpr int cyan = 6;
constexpr int blue = 4;
constexpr int magenta = 5;
constexpr int light_grey = 7;
constexpr int yellow = 11;

// The banner's lines each fit a row of their own.
static_assert(build::banner_line_1.size() <= 80);
static_assert(build::banner_line_1.starts_with("Quendrix v1.0"));
static_assert(build::banner_line_1.find(build::build_date) != std::string_view::npos);
static_assert(build::banner_line_3.size() <= 80);

const std::string line_1 = std::string(build::banner_line_1);
const std::string line_3 = std::string(build::banner_line_3);

// A first reset's summary names the screen it made.
const std::string first_reset = expected::reset_made("AFILES\\LOGON1.ANS", "AFILES/LOGON1.ANS");

// A line as an 80-column terminal shows it: its rows, the last filled out
// with blanks.
std::vector<std::string> terminal_rows(const std::string& line) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < line.size() || rows.empty(); at += 80) rows.push_back(line.substr(at, 80));
  rows.back().resize(80, ' ');
  return rows;
}

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "the console is drawn on a pseudo-terminal";
  }
  void run(const std::vector<std::string>& args, std::optional<std::string> stdout_file = std::nullopt) {
    terminal_options o;
    o.directory = b.root();
    o.stdout_file = std::move(stdout_file);
    result = run_on_terminal(quendrix_binary(), args, o);
    term.feed(result.received);
  }

  // `text` from column `col` of `row`, every character in `fg` on `bg`.
  void expect_text(int col, int row, std::string_view text, int fg, int bg = black) {
    EXPECT_EQ(term.text(row, col, col + static_cast<int>(text.size()) - 1), text) << "\n" << term.dump();
    for (int c = col; c < col + static_cast<int>(text.size()); ++c) {
      EXPECT_EQ(term.fg(c, row), fg) << "column " << c << " row " << row;
      EXPECT_EQ(term.bg(c, row), bg) << "column " << c << " row " << row;
    }
  }

  void expect_blank(int row, int from = 1, int to = 80) {
    EXPECT_EQ(term.text(row, from, to), std::string(static_cast<std::size_t>(to - from + 1), ' '))
        << "row " << row << "\n"
        << term.dump();
  }

  void expect_banner() {
    expect_text(1, 1, line_1, red);
    expect_text(1, 2, "For use with Telegard Bulletin Board System v2.7", green);
    expect_text(1, 3, line_3, blue);
  }

  void expect_cursor(int col, int row) {
    EXPECT_EQ(term.cursor_col(), col);
    EXPECT_EQ(term.cursor_row(), row);
    EXPECT_TRUE(term.cursor_visible());
  }

  // What the run did, said on the fresh line below everything drawn (the
  // terminal wrapping a long one onto the rows below), and the cursor on
  // the line after it for the shell's prompt.
  void expect_said_below(int row, const std::string& said) {
    for (const std::string& part : terminal_rows(said)) EXPECT_EQ(term.text(row++), part) << term.dump();
    expect_cursor(1, row);
  }

  // A run on a terminal of another size, as that terminal shows it.
  std::unique_ptr<emulated_terminal> shown_on(int columns, int rows, const std::vector<std::string>& args) {
    auto other = std::make_unique<emulated_terminal>(columns, rows);
    terminal_options o;
    o.directory = b.root();
    o.columns = columns;
    o.rows = rows;
    other->feed(run_on_terminal(quendrix_binary(), args, o).received);
    return other;
  }

  // The status line and the closing sweep on row 5.
  void expect_sweep(const std::string& status, int status_colour) {
    expect_text(1, 5, status, status_colour);
    expect_text(11, 5, std::string(14, '.'), green);
    expect_text(25, 5, expected::fast_text, cyan);
    expect_blank(5, 47);
  }

  board b;
  emulated_terminal term{80, 25};
  terminal_run result;
};

TEST_F(Console, TheUsageBox) {
  std::filesystem::remove(b.status_path());
  run({});
  EXPECT_EQ(result.exit_code, 0);
  expect_banner();
  // The red box, 63 by 4, over its blue shadow.
  for (int row = 5; row <= 8; ++row)
    for (int col = 5; col <= 67; ++col) EXPECT_EQ(term.bg(col, row), red) << col << "," << row;
  for (int row = 6; row <= 9; ++row)
    for (int col = 68; col <= 69; ++col) EXPECT_EQ(term.bg(col, row), blue) << col << "," << row;
  for (int col = 7; col <= 67; ++col) EXPECT_EQ(term.bg(col, 9), blue) << col;
  EXPECT_EQ(term.bg(5, 9), black);
  EXPECT_EQ(term.bg(6, 9), black);
  EXPECT_EQ(term.bg(70, 6), black);
  EXPECT_EQ(term.bg(4, 5), black);
  expect_text(7, 6, std::string(12, ' ') + "Command line arguments for Quendrix" + std::string(13, ' '), cyan, red);
  expect_text(7, 7, "ex. Quendrix LOGON1.ANS [<reset>,<local>] [<#>] [logon name]", cyan, red);
  expect_cursor(1, 11);  // ten line breaks below the box
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, TooManyParametersStartsRightBehindBannerLine3) {
  run({"LOGON1.ANS", "LOCAL", "5", "John", "Smith"});
  EXPECT_EQ(result.exit_code, 2);
  expect_banner();
  const std::string text = "Too many parameters.  Try again.";
  const int col = static_cast<int>(line_3.size()) + 1;
  const int fits = 80 - col + 1;
  expect_text(col, 5, text.substr(0, static_cast<std::size_t>(fits)), red);
  expect_text(1, 6, text.substr(static_cast<std::size_t>(fits)), red);
  expect_blank(4);
  // What a log needs, below the message.
  expect_said_below(8, expected::said("too many parameters: 5 arguments, at most 4"));
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, AnUnrecognizedParameter) {
  run({"LOGON1.ANS", "Reset"});
  EXPECT_EQ(result.exit_code, 2);
  expect_banner();
  expect_text(5, 6, "Unrecognized parameter: RESET", magenta);
  // On a fresh line below the message, the argument as it was given.
  expect_said_below(7, expected::said("unrecognized parameter: Reset (not RESET, reset or LOCAL)"));
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, AResetRun) {
  run({"LOGON1.ANS", "RESET"});
  EXPECT_EQ(result.exit_code, 0);
  expect_banner();
  expect_sweep("Resetting", yellow);
  expect_blank(15);
  // Below the sweep's two line breaks, naming the screen it made.
  expect_said_below(7, expected::said(first_reset));
  EXPECT_EQ(term.bells(), 0);
}

TEST_F(Console, ANormalRunWithAHangUp) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dropped", 5);
  b.log(hung_up_line);
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 0);
  expect_banner();
  expect_sweep("Processing", blue);
  expect_text(4, 15, expected::hung_up_text, blue);
  expect_blank(7);
  expect_said_below(16, expected::said(expected::added_caller(5, "Dropped", "call 1, hung up")));  // below row 15
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, ANormalRunWithoutAHangUp) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Calm", 5);
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 0);
  expect_sweep("Processing", blue);
  expect_text(4, 15, "This User did not Hang Up on the System...!  GREAT...!", cyan);
  expect_said_below(16, expected::said(expected::added_caller(5, "Calm", "call 1")));
  EXPECT_EQ(term.bells(), 0);
}

TEST_F(Console, AFailedLogon) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.log("   Logon failed: wrong password\r\n");
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 0);
  expect_sweep("Processing", blue);
  expect_text(4, 7, expected::failed_logon_text, magenta);
  expect_blank(15);
  expect_said_below(8, expected::said(expected::no_logon));  // never on "Failed Logon"
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, NoStatusDatIsReportedRightBehindBannerLine3) {
  std::filesystem::remove(b.status_path());
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 1);
  expect_banner();
  const int col = static_cast<int>(line_3.size()) + 1;
  EXPECT_EQ(term.text(3, col, col + 24), "Could not open STATUS.DAT");
  // The sysop's explanation follows on a line of its own.
  EXPECT_EQ(term.text(4, 1, 32), "quendrix: cannot open STATUS.DAT");
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, NoTallyIsReportedBehindTheStatusLine) {
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 1);
  expect_text(1, 5, "Processing", blue);
  EXPECT_EQ(term.text(5, 11, 37), "Could not open QUENDRIX.DAT");
  EXPECT_EQ(term.fg(11, 5), light_grey);  // in the colours the cells already have
  EXPECT_EQ(term.bells(), 1);
}

TEST_F(Console, NoLastonIsReportedAtTheTopLeft) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dark Rider", 17);
  std::filesystem::remove(b.laston_path());
  run({"LOGON1.ANS"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(term.text(1, 1, 25), "Could not open LASTON.DAT");
  EXPECT_EQ(term.fg(1, 1), red);  // over banner line 1
  EXPECT_EQ(term.bells(), 0);
}

TEST_F(Console, WithStandardOutputRedirectedTheScreenStillShowsTheRun) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dropped", 5);
  b.log(hung_up_line);
  const std::string out = b.path("out.txt");
  run({"LOGON1.ANS"}, out);
  EXPECT_EQ(result.exit_code, 0);
  expect_sweep("Processing", blue);
  expect_text(4, 15, expected::hung_up_text, blue);
  // the line breaks went to the file; below row 15
  expect_said_below(16, expected::said(expected::added_caller(5, "Dropped", "call 1, hung up")));
  EXPECT_EQ(term.bells(), 0);
  EXPECT_EQ(read_bytes(out), "\a" + expected::sweep());
}

TEST_F(Console, ATerminalLargerThan80By25ShowsTheScreenInItsCorner) {
  const auto big = shown_on(132, 50, {"LOGON1.ANS", "RESET"});
  EXPECT_EQ(big->text(5, 1, 46), "Resetting " + std::string(14, '.') + std::string(expected::fast_text));
  EXPECT_EQ(big->text(1, 1, static_cast<int>(line_1.size())), line_1);
}

TEST_F(Console, ASmallerTerminalShowsWhatFits) {
  const auto small = shown_on(40, 12, {"LOGON1.ANS", "RESET"});
  EXPECT_EQ(small->text(1), line_1.substr(0, 40));
  EXPECT_EQ(small->text(5, 1, 40),
            ("Resetting " + std::string(14, '.') + std::string(expected::fast_text)).substr(0, 40));
  EXPECT_EQ(small->text(12), std::string(40, ' '));
}

// An interrupt leaves the terminal usable: colours reset, cursor shown on a
// fresh line below what was drawn. Run in a child on its own
// pseudo-terminal.
TEST(ConsoleInterrupt, RestoresTheTerminal) {
  int master = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    platform::install_interrupt_handlers();
    console::console con = console::console::on_controlling_terminal();
    con.textcolor(4);
    con.gotoxy(10, 5);
    con.cprintf("red");
    con.present();
    con.textbackground(1);
    con.cprintf("and blue, half drawn");
    std::raise(SIGINT);  // before the frame is presented
    ::_exit(0);
  }
  std::string received;
  char buffer[4096];
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_TRUE(received.ends_with("\x1b[0m\x1b[6;1H\x1b[?25h")) << received.size();
  emulated_terminal term(80, 25);
  term.feed(received);
  term.feed("x");
  EXPECT_EQ(term.fg(1, 6), -1);
  EXPECT_TRUE(term.cursor_visible());
}

// What a terminal receives for bytes written to it: its line discipline
// turns each LF into CR LF.
std::string through_the_terminal(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// QUENDRIX_CONSOLE=off for a wrapper started from a terminal: nothing is
// drawn, and standard output and error reach the terminal as plain bytes,
// exactly as they would reach a file.
struct console_off {
  const char* what;
  const char* setting;
  bool without_status;
  std::string received;
};

class ConsoleOff : public ::testing::TestWithParam<console_off> {};

TEST_P(ConsoleOff, KeepsTheConsoleOffTheTerminal) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "the console is drawn on a pseudo-terminal";
  const console_off& c = GetParam();
  board b;
  if (c.without_status) std::filesystem::remove(b.status_path());
  terminal_options o;
  o.directory = b.root();
  o.env["QUENDRIX_CONSOLE"] = c.setting;
  const terminal_run r = run_on_terminal(quendrix_binary(), {"LOGON1.ANS", "RESET"}, o);
  std::string received = c.received;
  if (const auto at = received.find("{board}"); at != std::string::npos)
    received.replace(at, 7, std::filesystem::canonical(b.root()).string());
  EXPECT_EQ(r.received, through_the_terminal(received));
  EXPECT_EQ(r.received.find('\x1b'), std::string::npos) << "something was drawn";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, ConsoleOff,
    ::testing::Values(console_off{"a reset", "off", false,
                                  expected::sweep() + expected::said_line(first_reset)},
                      console_off{"a reset with the setting in capitals", "OFF", false,
                                  expected::sweep() + expected::said_line(first_reset)},
                      // Standard output and error are one terminal: the error's
                      // line starts on a line of its own.
                      console_off{"a failing run", "off", true,
                                  expected::could_not_open_status() + "\n" +
                                      expected::said_line("cannot open STATUS.DAT (host path {board}/STATUS.DAT): "
                                                          "No such file or directory")}),
    testing::case_name());
// clang-format on

TEST_F(Console, AnyOtherConsoleSettingDraws) {
  terminal_options o;
  o.directory = b.root();
  o.env["QUENDRIX_CONSOLE"] = "on";
  term.feed(run_on_terminal(quendrix_binary(), {"LOGON1.ANS", "RESET"}, o).received);
  expect_banner();
  expect_sweep("Resetting", yellow);
}

// Whatever the run drew, the shell's prompt comes after it on a line of its
// own: the cursor's row and every row below it are blank, and typing there
// leaves everything drawn as it was.
struct prompt_case {
  const char* what;
  std::function<void(board&)> prepare;
  std::vector<std::string> args;
  int row;                 // where the prompt goes
  std::string said;        // what the run did, on the line above it
  int drawn_row;           // a row that must keep its text
  std::string drawn_text;  // from column `drawn_col`
  int drawn_col;
};

class PromptLine : public ::testing::TestWithParam<prompt_case> {};

TEST_P(PromptLine, IsClearAndBelowEverythingDrawn) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "the console is drawn on a pseudo-terminal";
  const prompt_case& c = GetParam();
  board b;
  c.prepare(b);
  terminal_options o;
  o.directory = b.root();
  const terminal_run r = run_on_terminal(quendrix_binary(), c.args, o);
  emulated_terminal term(80, 25);
  term.feed(r.received);
  EXPECT_EQ(term.cursor_col(), 1);
  EXPECT_EQ(term.cursor_row(), c.row) << term.dump();
  EXPECT_TRUE(term.cursor_visible());
  if (!c.said.empty()) {
    const std::vector<std::string> rows = terminal_rows(c.said);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(term.text(c.row - static_cast<int>(rows.size() - i)), rows[i]);
  }
  for (int row = c.row; row <= 25; ++row) EXPECT_EQ(term.text(row), std::string(80, ' ')) << "row " << row;
  term.feed("sysop@board:~$ ");
  EXPECT_EQ(term.text(c.row, 1, 15), "sysop@board:~$ ");
  EXPECT_EQ(term.fg(1, c.row), -1);  // in the terminal's own colours
  EXPECT_EQ(term.bg(1, c.row), -1);
  EXPECT_EQ(term.text(c.drawn_row, c.drawn_col, c.drawn_col + static_cast<int>(c.drawn_text.size()) - 1), c.drawn_text);
}

void reset_and(board& b, const std::string& log) {
  ASSERT_EQ(b.reset().exit_code, 0);
  b.log(log);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Runs, PromptLine,
    ::testing::Values(
        prompt_case{"a failed logon", [](board& b) { reset_and(b, "   Logon failed\r\n"); }, {"LOGON1.ANS"}, 9,
                    expected::said(expected::no_logon), 7, std::string(expected::failed_logon_text), 4},
        prompt_case{"a hang-up",
                    [](board& b) {
                      reset_and(b, "");
                      b.logon("Dropped", 5);
                      b.log(hung_up_line);
                    },
                    {"LOGON1.ANS"}, 17, expected::said(expected::added_caller(5, "Dropped", "call 1, hung up")), 15,
                    std::string(expected::hung_up_text), 4},
        prompt_case{"a reset", [](board&) {}, {"LOGON1.ANS", "RESET"}, 9, expected::said(first_reset), 5,
                    std::string(expected::fast_text), 25},
        prompt_case{"the usage box", [](board&) {}, {}, 11, "", 7,
                    "ex. Quendrix LOGON1.ANS [<reset>,<local>] [<#>] [logon name]", 7},
        prompt_case{"an unrecognized parameter", [](board&) {}, {"LOGON1.ANS", "abc"}, 8,
                    expected::said("unrecognized parameter: abc (not RESET, reset or LOCAL)"), 6,
                    "Unrecognized parameter: ABC", 5}),
    testing::case_name());
// clang-format on

// A screen drawn down to the terminal's last row: the terminal scrolls up
// one row so that the prompt still gets a line of its own.
TEST(PromptLineOnASmallTerminal, ScrollsForAFreshLine) {
  if (testing_windows_program()) GTEST_SKIP() << needs_posix_program << "the console is drawn on a pseudo-terminal";
  board b;
  ASSERT_EQ(b.reset().exit_code, 0);
  b.logon("Dropped", 5);
  b.log(hung_up_line);
  terminal_options o;
  o.directory = b.root();
  o.rows = 15;  // row 15 holds the hang-up message
  const terminal_run r = run_on_terminal(quendrix_binary(), {"LOGON1.ANS"}, o);
  emulated_terminal term(80, 15);
  term.feed(r.received);
  EXPECT_EQ(term.cursor_col(), 1);
  EXPECT_EQ(term.cursor_row(), 15);
  EXPECT_EQ(term.text(15), std::string(80, ' '));
  EXPECT_EQ(term.text(14, 1, 50), expected::said(expected::added_caller(5, "Dropped", "call 1, hung up")));
  EXPECT_EQ(term.text(13, 4, 29), expected::hung_up_text);
}

}  // namespace
}  // namespace quendrix::testing
