#include "ansi/next_row.h"

#include <array>
#include <span>
#include <string>

#include "ansi/pieces.h"
#include "ansi/read_pieces.h"
#include "ansi/screen_ends.h"

namespace quendrix::ansi {

namespace {

static_assert(size_of(tail_pieces, totals_as::widest) == longest_screen_end);
static_assert(size_of(fresh_end_pieces, totals_as::widest) <= longest_screen_end);

// Reads a screen's bytes from a place to the end of the file against a list
// of pieces, one piece at a time, each as the piece lists are read back
// (ansi/read_pieces.h): a credit text any text of its width, a total as
// "%Nd" prints it.
class end_reader {
 public:
  end_reader(std::string_view screen, std::size_t from) : s_(screen), pos_(from) {}

  void read(const piece& p) {
    if (!ok_) return;
    if (p.what == piece_kind::next_row) {
      next_row_ = pos_;
      return;
    }
    std::string_view field;
    ok_ = detail::forward(p, s_, pos_, field) == list_read::whole;
  }

  // The next row's place, when the list has been read to the end of the file.
  [[nodiscard]] std::optional<std::size_t> next_row_at_end_of_file() const {
    if (ok_ && pos_ == s_.size()) return next_row_;
    return std::nullopt;
  }

 private:
  std::string_view s_;
  std::size_t pos_;
  std::optional<std::size_t> next_row_;
  bool ok_ = true;
};

// A text field is read from both of its sides, which a piece at a time
// cannot; the ends have none.
constexpr bool has_no_text_field(std::span<const piece> end) {
  for (const piece& p : end)
    if (p.what == piece_kind::text) return false;
  return true;
}
static_assert(has_no_text_field(tail_pieces) && has_no_text_field(fresh_end_pieces));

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
