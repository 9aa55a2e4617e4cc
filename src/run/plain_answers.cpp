#include "run/plain_answers.h"

#include "build_info.h"

namespace quendrix::run {

namespace {

// The board's drives as each host names its directories, and where the
// whole story is told: the manual page, or beside quendrix.exe the ZIP's
// README.TXT.
#ifdef _WIN32
constexpr std::string_view drive_example = "QUENDRIX_DRIVE_C=D:\\DOSBOX\\C";
constexpr std::string_view see_also = "See README.TXT, beside quendrix.exe.\n";
constexpr std::string_view licence_text = "LICENSE.TXT, beside quendrix.exe";
#else
constexpr std::string_view drive_example = "QUENDRIX_DRIVE_C=/srv/dos/c";
constexpr std::string_view see_also = "See quendrix(1).\n";
constexpr std::string_view licence_text = "/usr/share/doc/quendrix/copyright";
#endif

// Who may pass it on, in the words a sysop posting it in a file area needs.
std::string licence_lines() {
  std::string text = "Copyright (C) 2026 the Quendrix developers\n";
  text += "MIT licence: anyone may use, copy, change and pass it on, keeping this\n";
  text += "notice; it comes with no warranty. The licence's text is in\n";
  text += licence_text;
  text += ".\n";
  return text;
}

std::string help_text() {
  std::string text =
      "Usage: quendrix SCREEN.ANS                  add the caller who just logged off\n"
      "       quendrix SCREEN.ANS RESET            start a new screen and tally\n"
      "       quendrix SCREEN.ANS LOCAL [N [NAME]] add a local logon as user N, NAME\n"
      "       quendrix --watch                     answer a board's *.QRQ requests\n"
      "       quendrix --check SCREEN.ANS          check the set-up; changes nothing\n"
      "       quendrix --help | -h | /? | --version\n"
      "\n"
      "Keeps the ANSI screen of today's callers that a Telegard 2.7 board shows at\n"
      "logon. Run it in the board's main directory, the one that holds STATUS.DAT;\n"
      "the screen lies in Telegard's ANSI-file directory. The first run of a new\n"
      "Telegard day starts a new screen by itself.\n"
      "\n"
      "The runner, for a board in a DOS emulator, is started in the board's main\n"
      "directory. It does each request that the node's QUENDRIX.BAT writes there,\n"
      "NODE1.QRQ (any 8.3 name ending in .QRQ), a line of arguments such as\n"
      "CALLERS.ANS, and answers in NODE1.QRS: the exit code, then what the run\n"
      "printed and its summary. It logs a line per request on standard error.\n"
      "\n"
      "The check (--check, on Windows also /CHECK) reads what a run of SCREEN.ANS\n"
      "would read, and changes nothing. For each file and directory it says its DOS\n"
      "and host paths, whether it is there, whose it is and whether a run may write\n"
      "it; then the drive letters, the screen, the tally's day, a journal and the\n"
      "lock, and a verdict. Run it before the first reset and when something looks\n"
      "wrong.\n"
      "\n"
      "Environment:\n"
      "  ";
  text += drive_example;
  text += std::string(drive_example.size() < 30 ? 30 - drive_example.size() : 1, ' ');
  text +=
      "the folder of DOS drive C: (any letter)\n"
      "                                for STATUS.DAT's paths such as C:\\TG\\GFILES\\\n"
      "  QUENDRIX_CONSOLE=off          draw nothing on the terminal\n"
      "\n"
      "Exit status: 0 done, 1 a board file could not be read or written (nothing\n"
      "was changed), 2 a mistake on the command line. The check: 0 when a run\n"
      "would work, 1 when it would not.\n";
  text += see_also;
  return text;
}

// What people type to ask a program for help: the GNU way, the short way,
// and a DOS sysop's way. No board's screen has such a name: "/?" would be
// a file "?" in the host's root directory.
bool asks_for_help(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "-?" || arg == "/?"; }

// Text as the host's own programs write it: on Windows with CR LF, so that
// the help sent to a file reads well in any editor there.
std::string in_host_lines(const std::string& text) {
#ifdef _WIN32
  std::string out;
  for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
#else
  return text;
#endif
}

}  // namespace

std::optional<std::string> plain_answer(std::span<const std::string> args) {
  if (args.size() != 1) return std::nullopt;
  if (asks_for_help(args[0])) return in_host_lines(help_text());
  if (args[0] == "--version") {
    // Appended piece by piece: i686 g++ 12 warns falsely (-Wrestrict) on
    // "text" + std::string(...) chains, and the Windows builds make
    // warnings errors.
    std::string line = "quendrix ";
    line += build::version;
    line += " (built ";
    line += build::build_date;
    line += ")\n";
    line += licence_lines();
    return in_host_lines(line);
  }
  return std::nullopt;
}

}  // namespace quendrix::run
