// The screen as lists of pieces. Each part of a callers screen is such a
// list, made when the program is compiled: its two ends
// (ansi/screen_ends.h), its head and a caller's row (ansi/columns.h). One
// list gives the screen's bytes, is read back from a screen's bytes
// (ansi/next_row.h, ansi/read_pieces.h), and gives the plain copy's text
// (ansi/plain_copy.h), so all of them agree by construction.
//
// A list's pieces are bytes that are the same in every screen, and fields:
// a number, a text left-justified in its columns, or a text of a fixed
// width. `Values` is what a list's fields are written from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "ansi/tail.h"
#include "ansi/text.h"

namespace quendrix::ansi {

enum class piece_kind : std::uint8_t {
  bytes,     // these bytes, always the same
  byte,      // this one byte, always the same
  number,    // "%Nd" in `width` columns, wider when it does not fit
  fixed,     // exactly `width` characters: a credit text, the title, the hang-up mark
  text,      // "%-Ns", longer when it does not fit: a caller's name, the board line
  next_row,  // no bytes: the place where the next caller row will start
};

template <class Values>
struct piece_of {
  using kind = piece_kind;
  kind what = kind::bytes;
  std::string_view text{};  // bytes; fixed: this version's words, when no field gives them
  char one = '\0';          // byte
  std::size_t width = 0;    // number, fixed and text
  std::int16_t Values::*number_of = nullptr;
  std::string_view Values::*text_of = nullptr;  // text and fixed
  // How the plain copy shows it, when not as its bytes are shown there by
  // default (colours dropped, box lines in ASCII: ansi/plain_copy.h).
  std::string_view plain{};
  bool own_plain = false;

  constexpr piece_of() = default;
  // Implicit, so that a list reads as the bytes it is made of.
  constexpr piece_of(std::string_view bytes) : text(bytes) {}
  constexpr piece_of(char byte) : what(kind::byte), one(byte) {}
};

// The pieces of a screen's ends, whose fields are the day's totals.
using piece = piece_of<day_totals>;

template <class Values>
constexpr piece_of<Values> number(std::int16_t Values::*of, std::size_t width) {
  piece_of<Values> p;
  p.what = piece_kind::number;
  p.number_of = of;
  p.width = width;
  return p;
}
constexpr piece total(std::int16_t day_totals::*of, std::size_t width) { return number(of, width); }

template <class Values>
constexpr piece_of<Values> text_field(std::string_view Values::*of, std::size_t width) {
  piece_of<Values> p;
  p.what = piece_kind::text;
  p.text_of = of;
  p.width = width;
  return p;
}

// A fixed field from the values, or with this version's words.
template <class Values>
constexpr piece_of<Values> fixed_field(std::string_view Values::*of, std::size_t width) {
  piece_of<Values> p;
  p.what = piece_kind::fixed;
  p.text_of = of;
  p.width = width;
  return p;
}
template <class Values = day_totals>
constexpr piece_of<Values> credit_of(std::string_view words) {
  piece_of<Values> p;
  p.what = piece_kind::fixed;
  p.text = words;
  p.width = words.size();
  return p;
}
constexpr piece credit(std::string_view words) { return credit_of<day_totals>(words); }

template <class Values = day_totals>
inline constexpr piece_of<Values> next_row_of = [] {
  piece_of<Values> p;
  p.what = piece_kind::next_row;
  return p;
}();
inline constexpr piece next_row_here = next_row_of<>;

// The same bytes in the screen; in the plain copy, `plain` instead.
template <class Values = day_totals>
constexpr piece_of<Values> plain_as(std::string_view bytes, std::string_view plain) {
  piece_of<Values> p(bytes);
  p.plain = plain;
  p.own_plain = true;
  return p;
}
// Bytes of the screen that the plain copy leaves out.
template <class Values = day_totals>
constexpr piece_of<Values> screen_only(std::string_view bytes) {
  return plain_as<Values>(bytes, {});
}
template <class Values = day_totals>
constexpr piece_of<Values> screen_only(char byte) {
  piece_of<Values> p(byte);
  p.own_plain = true;
  return p;
}

// Bytes that are the same in every screen: nothing of the day's totals or
// of a version's words.
template <class Values>
constexpr bool is_literal(const piece_of<Values>& p) {
  return p.what == piece_kind::bytes || p.what == piece_kind::byte || p.what == piece_kind::next_row;
}

namespace detail {
template <class Values>
struct list_of {
  static constexpr std::array<piece_of<Values>, 1> as(const piece_of<Values>& p) { return {p}; }
  template <std::size_t N>
  static constexpr std::array<piece_of<Values>, 1> as(const char (&text)[N]) {
    return {piece_of<Values>(std::string_view(text, N - 1))};
  }
  template <std::size_t N>
  static constexpr const std::array<piece_of<Values>, N>& as(const std::array<piece_of<Values>, N>& list) {
    return list;
  }
};
template <class Values, class Part>
inline constexpr std::size_t pieces_in =
    std::tuple_size_v<std::remove_cvref_t<decltype(list_of<Values>::as(std::declval<Part>()))>>;
}  // namespace detail

// One list of the given pieces, bytes, single bytes and lists, in order.
template <class Values, class... Parts>
constexpr auto pieces_of(const Parts&... parts) {
  std::array<piece_of<Values>, (detail::pieces_in<Values, const Parts&> + ...)> list{};
  std::size_t at = 0;
  const auto add = [&list, &at](const auto& more) {
    for (const piece_of<Values>& p : more) list[at++] = p;
  };
  (add(detail::list_of<Values>::as(parts)), ...);
  return list;
}
template <class... Parts>
constexpr auto pieces(const Parts&... parts) {
  return pieces_of<day_totals>(parts...);
}

// The bytes of a list, its fields written from `values`.
template <class Values>
std::string written(std::span<const piece_of<Values>> list, const Values& values = {}) {
  std::string out;
  for (const piece_of<Values>& p : list) {
    switch (p.what) {
      case piece_kind::bytes:
        out += p.text;
        break;
      case piece_kind::byte:
        out += p.one;
        break;
      case piece_kind::number:
        out += right_justified(values.*p.number_of, p.width);
        break;
      case piece_kind::fixed:
        out += p.text_of != nullptr ? values.*p.text_of : p.text;
        break;
      case piece_kind::text:
        out += left_justified(printable(values.*p.text_of), p.width);
        break;
      case piece_kind::next_row:
        break;
    }
  }
  return out;
}
template <class Values, std::size_t N>
std::string written(const std::array<piece_of<Values>, N>& list, const Values& values = {}) {
  return written(std::span<const piece_of<Values>>(list), values);
}

// Sizes of a list, known when the program is compiled.
enum class totals_as { usual, widest };
inline constexpr std::size_t widest_total = 6;  // "-32768"

template <class Values>
constexpr std::size_t size_of(const piece_of<Values>& p, totals_as totals) {
  switch (p.what) {
    case piece_kind::bytes:
      return p.text.size();
    case piece_kind::byte:
      return 1;
    case piece_kind::number:
      return totals == totals_as::usual ? p.width : widest_total;
    case piece_kind::fixed:
    case piece_kind::text:
      return p.width;
    case piece_kind::next_row:
      return 0;
  }
  return 0;
}

template <class Values>
constexpr std::size_t size_of(std::span<const piece_of<Values>> list, totals_as totals) {
  std::size_t size = 0;
  for (const piece_of<Values>& p : list) size += size_of(p, totals);
  return size;
}
template <class Values, std::size_t N>
constexpr std::size_t size_of(const std::array<piece_of<Values>, N>& list, totals_as totals) {
  return size_of(std::span<const piece_of<Values>>(list), totals);
}

// The bytes in front of the next row's place: the lead-in that the next row
// follows.
template <class Values, std::size_t N>
constexpr std::size_t lead_in_of(const std::array<piece_of<Values>, N>& list) {
  std::size_t size = 0;
  for (const piece_of<Values>& p : list) {
    if (p.what == piece_kind::next_row) return size;
    size += size_of(p, totals_as::usual);
  }
  return size;
}

}  // namespace quendrix::ansi
