// A piece list read against a screen's bytes: whether they are the list's,
// and each field's bytes as they stand there. A number and a fixed field
// end where their width says; a text field (a caller's name, the board
// line) holds any printable bytes, and ends where the pieces that follow it
// begin, which are read back from the colour sequence after it: a text
// field never holds an ESC.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "ansi/pieces.h"

namespace quendrix::ansi {

enum class list_read {
  whole,           // the bytes are the list's
  differs,         // they are not
  short_of_input,  // what there is agrees, but the bytes end before the list does
};

// The most fields a list has: a caller's row has nine.
inline constexpr std::size_t most_fields = 12;

struct fields_read {
  std::size_t end = 0;  // where the list's bytes end
  std::array<std::string_view, most_fields> fields{};
  std::size_t count = 0;
};

namespace detail {

constexpr bool is_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// Reads one piece from `at` on; `at` moves past it.
template <class Values>
list_read forward(const piece_of<Values>& p, std::string_view in, std::size_t& at, std::string_view& field) {
  const std::string_view rest = in.substr(at);
  switch (p.what) {
    case piece_kind::bytes:
    case piece_kind::byte: {
      const std::string_view want = p.what == piece_kind::bytes ? p.text : std::string_view(&p.one, 1);
      if (rest.size() < want.size())
        return want.substr(0, rest.size()) == rest ? list_read::short_of_input : list_read::differs;
      if (rest.substr(0, want.size()) != want) return list_read::differs;
      at += want.size();
      return list_read::whole;
    }
    case piece_kind::fixed: {
      for (std::size_t i = 0; i < p.width; ++i) {
        if (i == rest.size()) return list_read::short_of_input;
        if (is_control(rest[i])) return list_read::differs;
      }
      field = rest.substr(0, p.width);
      at += p.width;
      return list_read::whole;
    }
    case piece_kind::number: {
      // As "%Nd" prints a 16-bit value: right-justified in its columns, or
      // wider and without padding, never wider than "-32768".
      std::size_t i = 0;
      while (i < rest.size() && rest[i] == ' ') ++i;
      const std::size_t padding = i;
      if (i < rest.size() && rest[i] == '-') ++i;
      const std::size_t first_digit = i;
      while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
      if (i == rest.size() && i < widest_total + padding) return list_read::short_of_input;
      if (i == first_digit || i < p.width || i > widest_total || (padding > 0 && i != p.width))
        return list_read::differs;
      field = rest.substr(0, i);
      at += i;
      return list_read::whole;
    }
    case piece_kind::text:  // read by read_list, from both sides
    case piece_kind::next_row:
      return list_read::whole;
  }
  return list_read::differs;
}

// Reads one piece that ends at `end`; `end` moves to its start.
template <class Values>
bool backward(const piece_of<Values>& p, std::string_view in, std::size_t& end, std::string_view& field) {
  const std::string_view before = in.substr(0, end);
  switch (p.what) {
    case piece_kind::bytes:
    case piece_kind::byte: {
      const std::string_view want = p.what == piece_kind::bytes ? p.text : std::string_view(&p.one, 1);
      if (before.size() < want.size() || before.substr(before.size() - want.size()) != want) return false;
      end -= want.size();
      return true;
    }
    case piece_kind::fixed: {
      if (before.size() < p.width) return false;
      for (std::size_t i = before.size() - p.width; i < before.size(); ++i)
        if (is_control(before[i])) return false;
      end -= p.width;
      field = in.substr(end, p.width);
      return true;
    }
    case piece_kind::number: {
      std::size_t i = before.size();
      while (i > 0 && before[i - 1] >= '0' && before[i - 1] <= '9') --i;
      if (i == before.size()) return false;
      if (i > 0 && before[i - 1] == '-') --i;
      const std::size_t length = before.size() - i;
      if (length > widest_total) return false;
      if (length < p.width) {
        if (i < p.width - length) return false;
        for (std::size_t pad = i - (p.width - length); pad < i; ++pad)
          if (before[pad] != ' ') return false;
        i -= p.width - length;
      }
      end = i;
      field = in.substr(end, before.size() - end);
      return true;
    }
    case piece_kind::text:
    case piece_kind::next_row:
      return true;
  }
  return false;
}

}  // namespace detail

// Reads `list` against `in` from `from` on. A list holds at most one text
// field, and a colour sequence somewhere after it.
template <class Values>
list_read read_list(std::span<const piece_of<Values>> list, std::string_view in, std::size_t from, fields_read& out) {
  out = fields_read{};
  std::size_t at = from;
  std::size_t i = 0;
  for (; i < list.size() && list[i].what != piece_kind::text; ++i) {
    std::string_view field;
    const list_read r = detail::forward(list[i], in, at, field);
    if (r != list_read::whole) return r;
    if (!is_literal(list[i])) out.fields[out.count++] = field;
  }
  if (i < list.size()) {
    const std::size_t text = i;
    std::size_t colour = text + 1;
    while (colour < list.size() && !(list[colour].what == piece_kind::bytes && list[colour].text.starts_with('\x1b')))
      ++colour;
    if (colour == list.size()) return list_read::differs;
    const std::size_t esc = in.find('\x1b', at);
    if (esc == std::string_view::npos) return list_read::short_of_input;
    std::size_t end = esc;
    std::array<std::string_view, most_fields> after{};
    std::size_t after_count = 0;
    for (std::size_t j = colour; j-- > text + 1;) {
      std::string_view field;
      if (!detail::backward(list[j], in, end, field) || end < at) return list_read::differs;
      if (!is_literal(list[j])) after[after_count++] = field;
    }
    const std::string_view shown = in.substr(at, end - at);
    if (shown.size() < list[text].width) return list_read::differs;
    for (const char c : shown)
      if (detail::is_control(c)) return list_read::differs;
    out.fields[out.count++] = shown;
    while (after_count > 0) out.fields[out.count++] = after[--after_count];
    at = esc;
    i = colour;
  }
  for (; i < list.size(); ++i) {
    std::string_view field;
    const list_read r = detail::forward(list[i], in, at, field);
    if (r != list_read::whole) return r;
    if (!is_literal(list[i])) out.fields[out.count++] = field;
  }
  out.end = at;
  return list_read::whole;
}

}  // namespace quendrix::ansi
