#include "runner/request_text.h"

#include "platform/letters.h"
#include "runner/request_name.h"

#include <optional>

namespace quendrix::runner {

namespace {

constexpr char ctrl_z = 26;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// CP437 text: every byte from 128 up is a character; below 32 only the tab is.
bool is_text(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == '\t' || (b >= 32 && b != 127);
}

std::string hex(unsigned char b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// One argument and where it starts in the line.
struct word {
  std::string text;
  std::size_t start;
};

std::vector<word> split(std::string_view line) {
  std::vector<word> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    word w{{}, i};
    bool quoted = false;
    // As a DOS program's start-up code splits its command line: quotes may
    // stand anywhere in an argument, and an unclosed one runs to the end.
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        w.text += line[i];
      }
      ++i;
    }
    words.push_back(std::move(w));
  }
  return words;
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// DOS's devices: a file of such a name, whatever its extension, is the
// device itself to a DOS program, so no DOS program wrote a request for it.
bool is_dos_device(std::string_view base) {
  const std::string name = platform::in_capitals(base);
  for (const std::string_view device :
       {"CON", "NUL", "AUX", "PRN", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"})
    if (name == device) return true;
  return false;
}

// The screen is named inside Telegard's ANSI-file directory; a request may
// not reach outside it, nor name a file DOS could not have: the request
// comes from a DOS program, and a name no DOS program can write is a
// mistake in the batch file or a request that is not the board's.
std::optional<std::string> screen_name_problem(const std::string& name) {
  if (name.empty()) return "the screen's name is empty";
  if (name.find(':') != std::string::npos) return "the screen's name " + name + " names a drive";
  if (name.find_first_of("\\/") != std::string::npos) return "the screen's name " + name + " names a directory";
  if (name.find("..") != std::string::npos || name == ".")
    return "the screen's name " + name + " is not a plain file name";
  if (name.find_first_of("*?<>|\"") != std::string::npos)
    return "the screen's name " + name + " holds a character DOS file names cannot have";
  if (name.find_first_of(" \t") != std::string::npos)
    return "the screen's name " + name + " holds a blank or a tab, which DOS file names cannot have";
  const std::size_t dot = name.find('.');
  const std::string_view base = std::string_view(name).substr(0, dot);
  const std::string_view extension =
      dot == std::string::npos ? std::string_view() : std::string_view(name).substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3 || extension.find('.') != std::string_view::npos ||
      (dot != std::string::npos && extension.empty()))
    return "the screen's name " + name +
           " is no DOS name (at most eight characters, then a dot and at most three, and no dot at the end)";
  for (const char c : name)
    if (c != '.' && !is_dos_name_character(c))
      return "the screen's name " + name + " holds a character DOS file names cannot have";
  if (is_dos_device(base)) return "the screen's name " + name + " is DOS's device " + platform::in_capitals(base);
  return std::nullopt;
}

request_text refused(std::string why) { return request_text{{}, std::move(why)}; }

}  // namespace

bool request_is_complete(std::string_view bytes) {
  return bytes.size() > request_limit || bytes.find('\n') != std::string_view::npos ||
         bytes.find(ctrl_z) != std::string_view::npos;
}

request_text parse_request(std::string_view bytes) {
  if (bytes.size() > request_limit) return refused("longer than " + std::to_string(request_limit) + " bytes");
  // A Ctrl-Z ends DOS text; what follows it is not part of the request.
  if (const auto end = bytes.find(ctrl_z); end != std::string_view::npos) bytes = bytes.substr(0, end);

  std::string_view line = bytes;
  if (const auto lf = bytes.find('\n'); lf != std::string_view::npos) {
    line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const char c : bytes.substr(lf + 1))
      if (c != '\r' && c != '\n' && !is_blank(c)) return refused("more than one line");
  }
  for (std::size_t i = 0; i < line.size(); ++i)
    if (!is_text(line[i]))
      return refused("byte " + hex(static_cast<unsigned char>(line[i])) + " at offset " + std::to_string(i) +
                     " is not text");

  const std::vector<word> words = split(line);
  if (words.empty()) return refused("empty");

  std::vector<std::string> args;
  const bool local = words.size() >= 2 && platform::in_capitals(words[1].text) == "LOCAL";
  if (local && words.size() > 4) {
    for (std::size_t i = 0; i < 3; ++i) args.push_back(words[i].text);
    args.emplace_back(without_trailing_blanks(line.substr(words[3].start)));
  } else if (words.size() > 4) {
    return refused("more than four arguments");
  } else {
    for (const word& w : words) args.push_back(w.text);
  }
  if (auto problem = screen_name_problem(args[0])) return refused(std::move(*problem));
  return request_text{std::move(args), {}};
}

}  // namespace quendrix::runner
