#include "ansi/next_row.h"

#include <string>

#include "ansi/bytes.h"
#include "ansi/tail.h"

namespace quendrix::ansi {

namespace {

// Walks a screen's bytes from a place to the end of the file, piece by piece.
class tail_reader {
 public:
  tail_reader(std::string_view screen, std::size_t from) : s_(screen), pos_(from) {}

  tail_reader& text(std::string_view expected) {
    if (ok_ && s_.substr(pos_, expected.size()) == expected) {
      pos_ += expected.size();
    } else {
      ok_ = false;
    }
    return *this;
  }

  // A credit text or a totals line: plain characters on one line, then
  // `terminator`. Their contents differ between versions and days.
  tail_reader& words_then(std::string_view terminator) {
    if (!ok_) return *this;
    const std::size_t found = s_.find(terminator, pos_);
    if (found == std::string_view::npos) return fail();
    for (std::size_t i = pos_; i < found; ++i) {
      const char c = s_[i];
      if (c == '\x1b' || c == '\r' || c == '\n') return fail();
    }
    pos_ = found + terminator.size();
    return *this;
  }

  [[nodiscard]] bool at_end_of_file() const { return ok_ && pos_ == s_.size(); }

 private:
  tail_reader& fail() {
    ok_ = false;
    return *this;
  }

  std::string_view s_;
  std::size_t pos_;
  bool ok_ = true;
};

tail_reader& credit_bar_fields(tail_reader& r) {
  r.text(credit_red).words_then(std::string(ramp_up) + std::string(credit_cyan));
  r.words_then(std::string(credit_red) + std::string(ramp_down));
  return r.words_then(std::string(credit_frame) + side);
}

// A tail after one or more rows, T1 to T7, from the bottom border's corner.
bool rows_tail_from(std::string_view s, std::size_t corner) {
  tail_reader r(s, corner);
  r.text(border(bottom_left, bottom_right)).text(totals_yellow).text(spaces(2));
  r.text("    Totals -->  New Users: ").words_then(credit_frame);
  r.text(spaces(2) + border(top_left, top_right) + spaces(2));
  r.text(credit_frame).text(spaces(2) + side);
  credit_bar_fields(r).text(spaces(2));
  r.text(spaces(2) + border(bottom_left, bottom_right) + spaces(2));
  r.text(spaces(80)).text(normal).text(spaces(41));
  return r.at_end_of_file();
}

// A fresh screen's end, its placeholder line to the trailing spaces.
bool fresh_tail_from(std::string_view s, std::size_t left_side) {
  tail_reader r(s, left_side);
  r.text(std::string(1, side) + spaces(22)).text(board_yellow).text(placeholder).text(spaces(21));
  r.text(frame_blue).text(std::string(1, side));
  r.text(crlf).text(skip_two).text(frame_blue).text(border(bottom_left, bottom_right));
  r.text(crlf).text(skip_two).text(credit_frame).text(border(top_left, top_right));
  r.text(normal);
  r.text(crlf).text(skip_two).text(credit_frame).text(std::string(1, side));
  credit_bar_fields(r);
  r.text(crlf).text(skip_two).text(border(bottom_left, bottom_right));
  r.text(crlf).text(spaces(87));
  return r.at_end_of_file();
}

}  // namespace

std::optional<std::size_t> next_row_offset(std::string_view screen) {
  // The bottom border that a tail after rows opens with, lead-in included.
  const std::string bottom = spaces(2) + std::string(frame_blue) + border(bottom_left, bottom_right) +
                             std::string(totals_yellow);
  if (const auto at = screen.rfind(bottom); at != std::string_view::npos) {
    const std::size_t corner = at + tail_lead_in;
    return rows_tail_from(screen, corner) ? std::optional(corner) : std::nullopt;
  }
  // A fresh screen: the row replaces the placeholder, after its line break
  // and skip.
  const std::string placeholder_line = std::string(crlf) + std::string(skip_two) + side;
  if (const auto at = screen.rfind(placeholder_line); at != std::string_view::npos) {
    const std::size_t left_side = at + placeholder_line.size() - 1;
    if (fresh_tail_from(screen, left_side)) return left_side;
  }
  return std::nullopt;
}

}  // namespace quendrix::ansi
