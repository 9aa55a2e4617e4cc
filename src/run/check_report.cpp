#include "run/check_report.h"

#include <algorithm>
#include <string_view>

#include "ansi/text.h"

namespace quendrix::run {

namespace {

// Lines fit an 80-column terminal, or a DOS box's window, without its last
// column, where a terminal would wrap early. A path longer than that stays
// whole: cut, it could not be copied.
constexpr std::size_t width = 79;
constexpr std::size_t indent = 2;
constexpr std::size_t label_width = 12;

// Text as the host's own text files have it: on Windows with CR LF, so that
// the report sent to a file reads well in Notepad.
#ifdef _WIN32
constexpr std::string_view line_end = "\r\n";
#else
constexpr std::string_view line_end = "\n";
#endif

class lines {
 public:
  // Bytes from the board (its paths, a name given on the command line)
  // are shown, never sent to the terminal as commands.
  void add(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    text_ += ansi::printable(line);
    text_ += line_end;
  }
  void blank() { text_ += line_end; }

  // "  label       text", the text's lines (it may hold several) under
  // one another, each wrapped at blanks.
  void field(std::string_view label, std::string_view text) {
    std::string start = std::string(indent, ' ') + std::string(label);
    start.resize(std::max(start.size() + 1, indent + label_width), ' ');
    wrapped(start, text);
  }
  // A sentence of its own, wrapped at blanks.
  void paragraph(std::string_view text) { wrapped("", text); }

  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  // `text` after `start`, its further lines under its first.
  void wrapped(std::string line, std::string_view text) {
    const std::size_t at = line.size();
    bool first_word = true;
    const auto next_line = [&] {
      add(line);
      line = std::string(at, ' ');
      first_word = true;
    };
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
      const std::string_view word = text.substr(start, end - start);
      if (!first_word && line.size() + 1 + word.size() > width) next_line();
      if (!first_word) line += ' ';
      line += word;
      first_word = false;
      if (end < text.size() && text[end] == '\n') next_line();
      start = end + 1;
    }
    add(line);
  }

  std::string text_;
};

void fields(lines& out, const std::vector<check_field>& all) {
  for (const check_field& f : all) out.field(f.label, f.text);
}

}  // namespace

std::string check_text(const check_findings& f) {
  lines out;
  out.add("quendrix --check " + f.screen + ": what a run here would find; nothing was changed");
  if (!f.runs_as.empty()) out.paragraph("A run here works as " + f.runs_as + ".");

  out.blank();
  out.add("Drive letters");
  fields(out, f.drives);

  out.blank();
  for (const check_entry& e : f.entries) {
    out.add(e.what + ": " + e.dos_path);
    out.field("host path", e.host_path);
    out.field("found", e.found);
    if (!e.use.empty()) out.field("use", e.use);
  }

  if (!f.meets.empty()) {
    out.blank();
    out.add("What a run would meet");
    fields(out, f.meets);
  }

  // One thing to mend is the verdict's own; several are listed first.
  if (f.problems.size() > 1) {
    out.blank();
    out.add("To mend before a run works");
    for (std::size_t i = 0; i < f.problems.size(); ++i) out.field(std::to_string(i + 1) + ".", f.problems[i]);
  }

  out.blank();
  if (f.problems.empty()) {
    out.add("Verdict: a run would work.");
  } else {
    std::string verdict = "Verdict: a run would not work: " + f.problems.front();
    if (f.problems.size() > 1) verdict += " (and " + std::to_string(f.problems.size() - 1) + " more, above)";
    out.add(verdict);
  }
  return out.text();
}

}  // namespace quendrix::run
