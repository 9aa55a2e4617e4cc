#include "run/plain_answers.h"

#include "run/build_info.h"

namespace quendrix::run {

namespace {

constexpr std::string_view help =
    "Usage: quendrix SCREEN.ANS                    add the caller who just logged off\n"
    "       quendrix SCREEN.ANS RESET              start a new callers screen and tally\n"
    "       quendrix SCREEN.ANS LOCAL [N [NAME]]   add a local logon as user N, NAME\n"
    "       quendrix --watch                       answer a board's *.QRQ requests\n"
    "       quendrix --help | --version\n"
    "\n"
    "Keeps the ANSI screen of today's callers that a Telegard 2.7 board shows at\n"
    "logon. Run it in the board's main directory, the one that holds STATUS.DAT;\n"
    "the screen lies in Telegard's ANSI-file directory. The first run of a new\n"
    "Telegard day starts a new screen by itself.\n"
    "\n"
    "Exit status: 0 done, 1 a board file could not be read or written (nothing\n"
    "was changed), 2 a mistake on the command line.\n"
    "See quendrix(1).\n";

}  // namespace

std::optional<std::string> plain_answer(std::span<const std::string> args) {
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--help") return std::string(help);
  if (args[0] == "--version") return "quendrix 1.0 (built " + std::string(build_date) + ")\n";
  return std::nullopt;
}

}  // namespace quendrix::run
