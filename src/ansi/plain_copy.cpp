#include "ansi/plain_copy.h"

#include <algorithm>
#include <span>

#include "ansi/columns.h"
#include "ansi/pieces.h"
#include "ansi/read_pieces.h"
#include "ansi/screen_ends.h"

namespace quendrix::ansi {

namespace {

// A part of the screen that may wait for more of it than this many bytes
// is taken as no part of a Quendrix screen: its bytes are shown as text.
constexpr std::size_t longest_part = 64 * 1024;
// How many more bytes a part that waited for more waits for.
constexpr std::size_t read_again_after = 256;
// Telegard's display of a line: these start a code of their own.
constexpr std::string_view boxed_title = "`#[";

// A character of a name, the board line, a credit text: the printable
// 7-bit characters that are no code of Telegard's, anything else "?".
char plain_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32 || byte >= 127 || c == '@' || c == '^' || c == '&') return '?';
  return c;
}

// Box lines and blocks of code page 437 in ASCII; nothing else of code
// page 437 has a plain look.
char plain_graphic(unsigned char byte) {
  switch (byte) {
    case 0xB3:
    case 0xBA:
      return '|';
    case 0xC4:
    case 0xCD:
    case 0xB0:
    case 0xB1:
    case 0xB2:
    case 0xDB:
      return '-';
    case 0xDA:
    case 0xBF:
    case 0xC0:
    case 0xD9:
    case 0xC9:
    case 0xBB:
    case 0xC8:
    case 0xBC:
    case 0xD6:
    case 0xB7:
    case 0xD3:
    case 0xBD:
    case 0xD5:
    case 0xB8:
    case 0xD4:
    case 0xBE:
    case 0xC3:
    case 0xB4:
    case 0xC2:
    case 0xC1:
    case 0xC5:
    case 0xCC:
    case 0xB9:
    case 0xCB:
    case 0xCA:
    case 0xCE:
      return '+';
    case 0xDC:
    case 0xDF:
      return ' ';
    default:
      return '?';
  }
}

// How long the ECMA-48 sequence at the start of `bytes` is (ESC "[",
// parameters, a final byte); 0 when `bytes` end before it does.
std::size_t sequence_length(std::string_view bytes) {
  if (bytes.size() < 2) return 0;
  if (bytes[1] != '[') return 1;
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x40 && byte <= 0x7E) return i + 1;
    if (!((byte >= '0' && byte <= '9') || byte == ';' || byte == '?') || i > 16) return i;
  }
  return 0;
}

// The plain look of a screen's bytes: colours dropped, a cursor's move to
// the right as blanks, line breaks as line breaks, box lines in ASCII.
void plain_of_bytes(std::string_view bytes, std::string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\x1b') {
      std::size_t n = sequence_length(bytes.substr(i));
      if (n == 0) n = bytes.size() - i;
      if (n > 2 && bytes[i + n - 1] == 'C') {
        int columns = 0;
        for (std::size_t j = i + 2; j < i + n - 1 && columns < 80; ++j)
          if (bytes[j] >= '0' && bytes[j] <= '9') columns = columns * 10 + (bytes[j] - '0');
        out.append(static_cast<std::size_t>(std::clamp(columns, 1, 80)), ' ');
      }
      i += n;
      continue;
    }
    if (c == '\r') {
    } else if (c == '\n' || c == '\t') {
      out += c;
    } else if (byte >= 128) {
      out += plain_graphic(byte);
    } else {
      out += plain_char(c);
    }
    ++i;
  }
}

template <class Values>
void plain_of_piece(const piece_of<Values>& p, std::string& out) {
  if (p.own_plain) {
    out += p.plain;
  } else if (p.what == piece_kind::byte) {
    plain_of_bytes(std::string_view(&p.one, 1), out);
  } else {
    plain_of_bytes(p.text, out);
  }
}

void plain_of_field(std::string_view field, std::string& out) {
  for (const char c : field) out += plain_char(c);
}

// A list's plain look, its fields as a screen's bytes gave them.
template <class Values>
std::string plain_of_list(std::span<const piece_of<Values>> list, const fields_read& read) {
  std::string out;
  std::size_t field = 0;
  for (const piece_of<Values>& p : list) {
    if (is_literal(p)) {
      plain_of_piece(p, out);
    } else {
      plain_of_field(read.fields[field++], out);
    }
  }
  return out;
}

// The bytes a part of a screen starts with: a line break (the head, the
// first row's lead-in), a box's left side (a row, the placeholder line), a
// blank (the tail's lead-in), the bottom border's corner (the tail); and
// the ESC of a sequence.
constexpr bool may_start_a_part(char c) {
  return c == '\r' || c == side || c == ' ' || c == bottom_left || c == '\x1b';
}

template <class Values, std::size_t N>
constexpr std::size_t next_row_in(const std::array<piece_of<Values>, N>& list) {
  for (std::size_t i = 0; i < N; ++i)
    if (list[i].what == piece_kind::next_row) return i;
  return N;
}

// The first byte a list writes, from its piece `from` on.
template <class Values>
constexpr char first_of(std::span<const piece_of<Values>> list, std::size_t from = 0) {
  while (list[from].what == piece_kind::next_row) ++from;
  return list[from].what == piece_kind::byte ? list[from].one : list[from].text.front();
}
template <class Values, std::size_t N>
constexpr char first_byte(const std::array<piece_of<Values>, N>& list, std::size_t from = 0) {
  return first_of(std::span<const piece_of<Values>>(list), from);
}
static_assert(may_start_a_part(first_byte(head_pieces)) && may_start_a_part(first_byte(row_pieces)) &&
              may_start_a_part(first_byte(fresh_end_pieces)) && may_start_a_part(first_byte(tail_pieces)) &&
              may_start_a_part(first_byte(fresh_end_pieces, next_row_in(fresh_end_pieces))) &&
              may_start_a_part(first_byte(tail_pieces, next_row_in(tail_pieces))));

template <class Values, std::size_t N>
std::span<const piece_of<Values>> before_next_row(const std::array<piece_of<Values>, N>& list) {
  return std::span<const piece_of<Values>>(list).first(next_row_in(list));
}
template <class Values, std::size_t N>
std::span<const piece_of<Values>> from_next_row(const std::array<piece_of<Values>, N>& list) {
  return std::span<const piece_of<Values>>(list).subspan(next_row_in(list));
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A caller's row in the plain copy: on one line as on the screen while it
// fits in 79 columns; a row that does not has its name cut to the columns
// left, and the rest of the name on lines of their own below it, in the
// name's column.
std::string plain_row(const fields_read& read, std::size_t lead) {
  const std::span<const piece_of<row_line>> list(row_pieces);
  std::string before, after;
  std::string_view name_field;
  std::size_t field = 0;
  bool past_name = false;
  for (const piece_of<row_line>& p : list) {
    std::string& out = past_name ? after : before;
    if (p.what == piece_kind::text) {
      name_field = read.fields[field++];
      past_name = true;
    } else if (is_literal(p)) {
      plain_of_piece(p, out);
    } else {
      plain_of_field(read.fields[field++], out);
    }
  }
  std::string name;
  plain_of_field(name_field, name);
  // (Built piece by piece: g++ 12 takes a chain of + for an overlapping
  // copy.)
  std::string row = before;
  const auto as_it_is = [&] {
    row.append(name).append(after);
    return row;
  };
  if (lead + before.size() + name.size() + after.size() <= longest_plain_line) return as_it_is();
  // A row that some text in front of it pushed too far right is broken as
  // any long line is.
  if (lead + before.size() + after.size() + 8 > longest_plain_line || lead + before.size() > 70) return as_it_is();
  name = trimmed(std::move(name));
  const std::size_t room = longest_plain_line - (lead + before.size() + after.size());
  const std::size_t column = lead + before.size();
  // The row's right side stands where the box's does, in column 78.
  const std::size_t further = 77 - column;
  row.append(left_justified(name.substr(0, room), room)).append(after);
  for (std::size_t at = room; at < name.size(); at += further) {
    row.append("\n").append(lead, ' ').append("|").append(before.size() - 1, ' ');
    row.append(left_justified(name.substr(at, further), further)).append("|");
  }
  return row;
}

// A plain look's line ends as the plain copy writes them.
std::string with_line_ends(std::string_view plain) {
  std::string out;
  for (const char c : plain) {
    if (c == '\n') {
      out += "\r\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// What the plain copy ends with: its credit box's plain look.
std::string plain_end() {
  std::string out;
  for (const piece& p : credit_box_after_rows) {
    if (p.what == piece_kind::fixed) {
      out += p.text;
    } else {
      plain_of_piece(p, out);
    }
  }
  return with_line_ends(out);
}

}  // namespace

const std::size_t plain_copy_end_size = plain_end().size();

void plain_copy::add(std::string_view screen_bytes, std::string& out) {
  pending_.append(screen_bytes);
  // A part that waited for more is read again once a good deal more is
  // there, not at every byte: in small blocks, as fast as in large ones.
  if (pending_.size() < read_again_at_) return;
  take(false, out);
}

void plain_copy::finish(std::string& out) {
  take(true, out);
  if (!line_.empty()) end_line(out);
}

void plain_copy::take(bool at_end, std::string& out) {
  const std::span<const piece_of<head_line>> head(head_pieces);
  const std::span<const piece_of<row_line>> row(row_pieces);
  const std::span<const piece> first_lead_in = before_next_row(fresh_end_pieces);
  const std::span<const piece> lead_in = before_next_row(tail_pieces);
  const std::span<const piece> ends[] = {from_next_row(tail_pieces), from_next_row(fresh_end_pieces)};
  const auto may_wait = [&] { return !at_end && pending_.size() - at_ < longest_part; };

  while (at_ < pending_.size()) {
    fields_read read;
    if (!head_read_) {
      // A screen's head is at its start, or nowhere.
      const list_read r = read_list(head, pending_, at_, read);
      if (r == list_read::short_of_input && may_wait()) {
        read_again_at_ = pending_.size() + read_again_after;
        break;
      }
      head_read_ = true;
      if (r == list_read::whole) {
        put(plain_of_list(head, read), out);
        at_ = read.end;
        continue;
      }
    }
    // Each part is tried only where its first byte stands.
    const char first = pending_[at_];
    bool more_may_tell = false;
    if (first == first_byte(row_pieces)) {
      const list_read as_row = read_list(row, pending_, at_, read);
      if (as_row == list_read::whole) {
        put(plain_row(read, line_.size()), out);
        at_ = read.end;
        continue;
      }
      more_may_tell = as_row == list_read::short_of_input;
    }
    bool shown = false;
    for (const std::span<const piece> lead : {first_lead_in, lead_in}) {
      if (first != first_of(lead)) continue;
      const list_read r = read_list(lead, pending_, at_, read);
      if (r == list_read::whole) {
        put(plain_of_list(lead, read), out);
        at_ = read.end;
        shown = true;
        break;
      }
      more_may_tell = more_may_tell || r == list_read::short_of_input;
    }
    if (shown) continue;
    // A screen's end is its last bytes.
    for (const std::span<const piece> end : ends) {
      if (first != first_of(end)) continue;
      const list_read r = read_list(end, pending_, at_, read);
      if (r == list_read::whole && read.end == pending_.size() && at_end) {
        put(plain_of_list(end, read), out);
        at_ = read.end;
        shown = true;
        break;
      }
      more_may_tell =
          more_may_tell || r == list_read::short_of_input || (r == list_read::whole && read.end == pending_.size());
    }
    if (shown) continue;
    if ((more_may_tell && may_wait()) ||
        (!at_end && pending_[at_] == '\x1b' && sequence_length(std::string_view(pending_).substr(at_)) == 0)) {
      read_again_at_ = pending_.size() + read_again_after;
      break;
    }
    fall_back(at_end, out);
  }
  if (at_ > longest_part || at_ == pending_.size()) {
    pending_.erase(0, at_);
    read_again_at_ -= std::min(read_again_at_, at_);
    at_ = 0;
  }
}

// One sequence, or the bytes up to where a part of a screen could start,
// that are no part of a Quendrix screen, as text.
void plain_copy::fall_back(bool at_end, std::string& out) {
  std::size_t n = 1;
  if (pending_[at_] == '\x1b') {
    n = sequence_length(std::string_view(pending_).substr(at_));
    if (n == 0) n = at_end ? pending_.size() - at_ : 1;
  } else {
    while (at_ + n < pending_.size() && !may_start_a_part(pending_[at_ + n])) ++n;
  }
  std::string text;
  plain_of_bytes(std::string_view(pending_).substr(at_, n), text);
  put(text, out);
  at_ += n;
}

void plain_copy::put(std::string_view text, std::string& out) {
  while (!text.empty()) {
    std::size_t special = 0;
    while (special < text.size() && text[special] != '\r' && text[special] != '\n' && text[special] != '\t') ++special;
    line_.append(text.substr(0, special));
    if (special == text.size()) return;
    const char c = text[special];
    text.remove_prefix(special + 1);
    if (c == '\n') {
      end_line(out);
    } else if (c == '\t') {
      do line_ += ' ';
      while (line_.size() % 8 != 0);
    }
    // A CR is dropped: a line's end is its "\n", written CR LF.
  }
}

// The line made so far, in lines of at most 79 characters: a longer one
// (values far wider than their columns) is broken at its last blank within
// them, and goes on indented on the next.
void plain_copy::end_line(std::string& out) {
  if (line_.size() <= longest_plain_line && !line_.empty() && !line_.starts_with(boxed_title)) {
    out += line_;
    out += "\r\n";
    line_.clear();
    return;
  }
  std::string line = std::move(line_);
  line_.clear();
  for (;;) {
    std::string part = line;
    std::string rest;
    if (line.size() > longest_plain_line) {
      std::size_t cut = line.rfind(' ', longest_plain_line);
      std::size_t next = cut + 1;
      if (cut == std::string::npos || cut < 8) cut = next = longest_plain_line;
      part = trimmed(line.substr(0, cut));
      rest.assign(4, ' ').append(line, next);
    }
    if (part.empty()) {
      out += ' ';
    } else if (part.starts_with(boxed_title)) {
      out += '?';
      out.append(part, 1);
    } else {
      out += part;
    }
    out += "\r\n";
    if (rest.empty()) return;
    line = std::move(rest);
  }
}

std::string plain_copy_of(std::string_view screen) {
  plain_copy copy;
  std::string out;
  copy.add(screen, out);
  copy.finish(out);
  return out;
}

bool is_plain_copy_end(std::string_view end) {
  if (end.size() < plain_copy_end_size) return false;
  std::string_view rest = end.substr(end.size() - plain_copy_end_size);
  for (const piece& p : credit_box_after_rows) {
    if (p.what == piece_kind::fixed) {
      for (std::size_t i = 0; i < p.width; ++i)
        if (plain_char(rest[i]) != rest[i]) return false;
      rest.remove_prefix(p.width);
      continue;
    }
    std::string want;
    plain_of_piece(p, want);
    want = with_line_ends(want);
    if (!rest.starts_with(want)) return false;
    rest.remove_prefix(want.size());
  }
  return rest.empty();
}

}  // namespace quendrix::ansi
