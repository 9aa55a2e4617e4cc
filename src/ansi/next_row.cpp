#include "ansi/next_row.h"

#include <string>

#include "ansi/bytes.h"
#include "ansi/tail.h"

namespace quendrix::ansi {

namespace {

constexpr std::size_t longest_number = 6;  // "-32768"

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

  // A credit text: exactly `width` characters that are not control bytes.
  // Its words differ between versions; its width is fixed by the screen.
  tail_reader& words(std::size_t width) {
    if (!ok_ || pos_ + width > s_.size()) return fail();
    for (std::size_t i = pos_; i < pos_ + width; ++i) {
      const auto c = static_cast<unsigned char>(s_[i]);
      if (c < 32 || c == 127) return fail();
    }
    pos_ += width;
    return *this;
  }

  // A number as "%Nd" prints a 16-bit value: right-justified in `width`
  // columns, or wider and without padding when it does not fit, but never
  // wider than "-32768". The bound keeps every tail within
  // longest_screen_end bytes.
  tail_reader& number(std::size_t width) {
    if (!ok_) return *this;
    std::size_t i = pos_;
    while (i < s_.size() && s_[i] == ' ') ++i;
    const std::size_t padding = i - pos_;
    if (i < s_.size() && s_[i] == '-') ++i;
    const std::size_t first_digit = i;
    while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') ++i;
    const std::size_t length = i - pos_;
    if (i == first_digit || length < width || length > longest_number || (padding > 0 && length != width))
      return fail();
    pos_ = i;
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
  r.text(credit_red).words(credit_notice.size()).text(ramp_up).text(credit_cyan).words(credit_name.size());
  return r.text(credit_red).text(ramp_down).words(credit_last.size()).text(credit_frame).text(std::string(1, side));
}

// A tail after one or more rows, T1 to T7, from the bottom border's corner.
bool rows_tail_from(std::string_view s, std::size_t corner) {
  tail_reader r(s, corner);
  r.text(border(bottom_left, bottom_right)).text(totals_yellow).text(spaces(2));
  r.text("    Totals -->  New Users: ").number(2).text("   HangUps: ").number(2).text("   Posts: ").number(3);
  r.text("  ").number(2).text(" ").number(5).text("  ").number(2).text(" ").number(5).text("    ").text(credit_frame);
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
  // Only its last place can open a tail that runs to the end of the file;
  // when it does not, the file may still end as a fresh screen, so that
  // nothing further up than the end can change the answer.
  const std::string bottom = spaces(2) + std::string(frame_blue) + border(bottom_left, bottom_right) +
                             std::string(totals_yellow);
  if (const auto at = screen.rfind(bottom); at != std::string_view::npos) {
    const std::size_t corner = at + tail_lead_in;
    if (rows_tail_from(screen, corner)) return corner;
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
