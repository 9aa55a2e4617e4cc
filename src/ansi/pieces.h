// The screen as a list of pieces. The two ends a callers screen can have
// (ansi/screen_ends.h) are such lists, made when the program is compiled:
// the writer turns one into bytes and the next-row finder reads a screen's
// bytes against the same list, so the two agree by construction.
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

struct piece {
  enum class kind : std::uint8_t {
    bytes,     // these bytes, always the same
    byte,      // this one byte, always the same
    total,     // one of the day's totals, "%Nd" in `width` columns
    credit,    // a credit text: this version's words, in a width every version keeps
    next_row,  // no bytes: the place where the next caller row will start
  };
  kind what = kind::bytes;
  std::string_view text{};                 // bytes; credit: this version's words
  char one = '\0';                         // byte
  std::size_t width = 0;                   // total and credit
  std::int16_t day_totals::*of = nullptr;  // total

  constexpr piece() = default;
  // Implicit, so that a list reads as the bytes it is made of.
  constexpr piece(std::string_view bytes) : text(bytes) {}
  constexpr piece(char byte) : what(kind::byte), one(byte) {}
};

constexpr piece total(std::int16_t day_totals::*of, std::size_t width) {
  piece p;
  p.what = piece::kind::total;
  p.of = of;
  p.width = width;
  return p;
}

constexpr piece credit(std::string_view words) {
  piece p;
  p.what = piece::kind::credit;
  p.text = words;
  p.width = words.size();
  return p;
}

inline constexpr piece next_row_here = [] {
  piece p;
  p.what = piece::kind::next_row;
  return p;
}();

// Bytes that are the same in every screen: nothing of the day's totals or
// of a version's words.
constexpr bool is_literal(const piece& p) {
  return p.what == piece::kind::bytes || p.what == piece::kind::byte || p.what == piece::kind::next_row;
}

namespace detail {
constexpr std::array<piece, 1> as_pieces(const piece& p) { return {p}; }
template <std::size_t N>
constexpr std::array<piece, 1> as_pieces(const char (&text)[N]) {
  return {piece(std::string_view(text, N - 1))};
}
template <std::size_t N>
constexpr const std::array<piece, N>& as_pieces(const std::array<piece, N>& list) {
  return list;
}
template <class Part>
inline constexpr std::size_t pieces_in =
    std::tuple_size_v<std::remove_cvref_t<decltype(as_pieces(std::declval<Part>()))>>;
}  // namespace detail

// One list of the given pieces, bytes, single bytes and lists, in order.
template <class... Parts>
constexpr auto pieces(const Parts&... parts) {
  std::array<piece, (detail::pieces_in<const Parts&> + ...)> list{};
  std::size_t at = 0;
  const auto add = [&list, &at](const auto& more) {
    for (const piece& p : more) list[at++] = p;
  };
  (add(detail::as_pieces(parts)), ...);
  return list;
}

// The bytes of a list, with the day's totals in its total pieces.
inline std::string written(std::span<const piece> list, const day_totals& totals = {}) {
  std::string out;
  for (const piece& p : list) {
    switch (p.what) {
      case piece::kind::bytes:
      case piece::kind::credit:
        out += p.text;
        break;
      case piece::kind::byte:
        out += p.one;
        break;
      case piece::kind::total:
        out += right_justified(totals.*p.of, p.width);
        break;
      case piece::kind::next_row:
        break;
    }
  }
  return out;
}

// The bytes of pieces that are written once and never read back (the
// header, a caller row): bytes, single bytes and fields already printed,
// one after another.
template <class... Parts>
std::string concat(const Parts&... parts) {
  std::string out;
  ((out += parts), ...);
  return out;
}

// Sizes of a list, known when the program is compiled.
enum class totals_as { usual, widest };
inline constexpr std::size_t widest_total = 6;  // "-32768"

constexpr std::size_t size_of(const piece& p, totals_as totals) {
  switch (p.what) {
    case piece::kind::bytes:
    case piece::kind::credit:
      return p.text.size();
    case piece::kind::byte:
      return 1;
    case piece::kind::total:
      return totals == totals_as::usual ? p.width : widest_total;
    case piece::kind::next_row:
      return 0;
  }
  return 0;
}

constexpr std::size_t size_of(std::span<const piece> list, totals_as totals) {
  std::size_t size = 0;
  for (const piece& p : list) size += size_of(p, totals);
  return size;
}

// The bytes in front of the next row's place: the lead-in that the next row
// follows.
constexpr std::size_t lead_in_of(std::span<const piece> list) {
  std::size_t size = 0;
  for (const piece& p : list) {
    if (p.what == piece::kind::next_row) return size;
    size += size_of(p, totals_as::usual);
  }
  return size;
}

}  // namespace quendrix::ansi
