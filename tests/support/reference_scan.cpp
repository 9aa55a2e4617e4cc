#include "support/reference_scan.h"

#include <cstring>

namespace quendrix::testing {

namespace {

// fopen(..., "r") on DOS: CRs vanish, a Ctrl-Z ends the data and the
// position stays on it, and the end, once found, stays. It also remembers
// where the line of the last character read started.
class dos_text_stream {
 public:
  dos_text_stream(std::string_view data, std::int64_t loc) : data_(data), pos_(loc < 0 ? 0 : loc), line_(pos_) {}

  unsigned char getc() {
    if (eof_) return 0xFF;
    while (pos_ < static_cast<std::int64_t>(data_.size())) {
      const auto c = static_cast<unsigned char>(data_[static_cast<std::size_t>(pos_)]);
      if (c == 26) break;
      ++pos_;
      if (c == 13) continue;
      line_ = next_line_;
      if (c == 10) next_line_ = pos_;
      return c;
    }
    eof_ = true;
    return 0xFF;
  }
  [[nodiscard]] bool eof() const { return eof_; }
  [[nodiscard]] std::int64_t tell() const { return pos_; }
  // The raw offset where the line of the last character read starts.
  [[nodiscard]] std::int64_t line_start() const { return line_; }

 private:
  std::string_view data_;
  std::int64_t pos_;
  std::int64_t line_;
  std::int64_t next_line_ = pos_;
  bool eof_ = false;
};

// The raw bytes [from, to) without their CRs.
std::string without_crs(std::string_view log, std::int64_t from, std::int64_t to) {
  std::string text;
  for (std::int64_t i = from; i < to; ++i)
    if (log[static_cast<std::size_t>(i)] != '\r') text += log[static_cast<std::size_t>(i)];
  return text;
}

}  // namespace

reference_result reference_scan(std::string_view log, std::int64_t loc) {
  dos_text_stream infile(log, loc);
  reference_result r;
  unsigned char ch = 0;

  // Looking for the "Today" mark: each 'T' read opens a window of five
  // characters; the character after a window that is not the mark is
  // dropped unexamined.
  while (!r.today) {
    ch = infile.getc();
    if (infile.eof()) break;
    if (ch != 'T') continue;
    const std::int64_t line = infile.line_start();  // where the line of the 'T' starts
    std::int64_t mark_end = 0;                      // the raw offset after the window's last character
    char today_window[6] = "     ";
    for (int x = 0; x < 5; ++x) {
      today_window[x] = static_cast<char>(ch);
      mark_end = infile.tell();
      ch = infile.getc();
    }
    if (std::strcmp(today_window, "Today") != 0) continue;
    if (mark_end - line <= longest_mark_line) {
      r.mark_line = without_crs(log, line, mark_end);
      r.mark_line->resize(r.mark_line->size() - 5);
    }
    ch = infile.getc();
    r.today = true;
  }

  // After the mark, to the end of the data: each 'H' examined opens a
  // window of seven characters, and each "Hung Up" counts.
  while (r.today && !infile.eof()) {
    if (ch == 'H') {
      char hung_up_window[8] = "       ";
      for (int x = 0; x < 7; ++x) {
        hung_up_window[x] = static_cast<char>(ch);
        ch = infile.getc();
      }
      if (std::strcmp(hung_up_window, "Hung Up") == 0) ++r.hangups;
    }
    ch = infile.getc();
  }

  r.end = infile.tell();
  return r;
}

std::optional<std::int64_t> reference_place_end(std::string_view log, std::string_view place) {
  const std::string_view data = log.substr(0, log.find('\x1a'));
  const std::size_t at = data.rfind(place);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<std::int64_t>(at + place.size());
}

}  // namespace quendrix::testing
