#include "ansi/next_row.h"

#include <array>
#include <span>
#include <string>

#include "ansi/pieces.h"
#include "ansi/screen_ends.h"

namespace quendrix::ansi {

namespace {

static_assert(size_of(tail_pieces, totals_as::widest) == longest_screen_end);
static_assert(size_of(fresh_end_pieces, totals_as::widest) <= longest_screen_end);

// Reads a screen's bytes from a place to the end of the file against a list
// of pieces, one piece at a time.
class end_reader {
 public:
  end_reader(std::string_view screen, std::size_t from) : s_(screen), pos_(from) {}

  void read(const piece& p) {
    if (!ok_) return;
    switch (p.what) {
      case piece::kind::bytes:
        return same(p.text);
      case piece::kind::byte:
        return same(std::string_view(&p.one, 1));
      case piece::kind::number:
        return number(p.width);
      case piece::kind::fixed:
      case piece::kind::text:
        return words(p.width);
      case piece::kind::next_row:
        next_row_ = pos_;
        return;
    }
  }

  // The next row's place, when the list has been read to the end of the file.
  [[nodiscard]] std::optional<std::size_t> next_row_at_end_of_file() const {
    if (ok_ && pos_ == s_.size()) return next_row_;
    return std::nullopt;
  }

 private:
  void same(std::string_view expected) {
    if (s_.substr(pos_, expected.size()) == expected) {
      pos_ += expected.size();
    } else {
      ok_ = false;
    }
  }

  // A credit text: exactly `width` characters that are not control bytes.
  // Its words differ between versions; its width is fixed by the screen.
  void words(std::size_t width) {
    if (pos_ + width > s_.size()) return fail();
    for (std::size_t i = pos_; i < pos_ + width; ++i) {
      const auto c = static_cast<unsigned char>(s_[i]);
      if (c < 32 || c == 127) return fail();
    }
    pos_ += width;
  }

  // A number as "%Nd" prints a 16-bit value: right-justified in `width`
  // columns, or wider and without padding when it does not fit, but never
  // wider than "-32768". The bound keeps every end within
  // longest_screen_end bytes.
  void number(std::size_t width) {
    std::size_t i = pos_;
    while (i < s_.size() && s_[i] == ' ') ++i;
    const std::size_t padding = i - pos_;
    if (i < s_.size() && s_[i] == '-') ++i;
    const std::size_t first_digit = i;
    while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') ++i;
    const std::size_t length = i - pos_;
    if (i == first_digit || length < width || length > widest_total || (padding > 0 && length != width)) return fail();
    pos_ = i;
  }

  void fail() { ok_ = false; }

  std::string_view s_;
  std::size_t pos_;
  std::optional<std::size_t> next_row_;
  bool ok_ = true;
};

// An end's opening: its bytes up to the first total or credit text, the
// same in every screen.
std::string opening_of(std::span<const piece> end) {
  std::size_t literal = 0;
  while (literal < end.size() && is_literal(end[literal])) ++literal;
  return written(end.first(literal));
}

// The next row's place when the screen ends with `end`. Only the opening's
// last place can start it: an end never holds its own opening a second time,
// for the opening's first colour sequence or line break comes back nowhere
// later in it, and a total or credit text holds neither.
std::optional<std::size_t> next_row_if_ending_with(std::string_view screen, std::span<const piece> end) {
  const auto at = screen.rfind(opening_of(end));
  if (at == std::string_view::npos) return std::nullopt;
  end_reader reader(screen, at);
  for (const piece& p : end) reader.read(p);
  return reader.next_row_at_end_of_file();
}

}  // namespace

std::optional<std::size_t> next_row_offset(std::string_view screen) {
  // At most one of them can end the file: the tail after rows ends with 41
  // spaces after a colour, a fresh screen with a line break and 87 spaces.
  for (const std::span<const piece> end : std::array<std::span<const piece>, 2>{tail_pieces, fresh_end_pieces}) {
    if (const auto at = next_row_if_ending_with(screen, end)) return at;
  }
  return std::nullopt;
}

}  // namespace quendrix::ansi
