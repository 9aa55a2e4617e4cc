// The field types that Telegard's records and the tally are built from.
//
// Each field is its bytes exactly as they lie in the file: a struct of byte
// arrays, alignment 1, no padding, trivially copyable. A record declared from
// them has the file's layout, so the bytes of a file become a record with one
// std::bit_cast and a record becomes bytes the same way. An integer decodes
// itself little-endian, byte by byte, whenever it is read, so neither the
// host's byte order nor its alignment ever matters.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace quendrix::le {

template <std::size_t N>
using bytes = std::array<std::uint8_t, N>;

// A little-endian integer of sizeof(Int) bytes, read and written as an Int.
// It converts to and from Int implicitly, so a field reads like the number
// it holds; arithmetic happens on the host value, never on the bytes. (In a
// ?: beside a plain number, convert the field first: both ways exist.)
template <typename Int>
struct integer {
  static_assert(std::is_integral_v<Int>);
  using unsigned_type = std::make_unsigned_t<Int>;

  bytes<sizeof(Int)> raw{};

  constexpr integer() = default;
  constexpr integer(Int value) { *this = value; }

  constexpr integer& operator=(Int value) {
    const auto u = static_cast<unsigned_type>(value);
    for (std::size_t i = 0; i < sizeof(Int); ++i) raw[i] = static_cast<std::uint8_t>(u >> (8 * i));
    return *this;
  }

  [[nodiscard]] constexpr Int value() const {
    unsigned_type u = 0;
    for (std::size_t i = 0; i < sizeof(Int); ++i)
      u = static_cast<unsigned_type>(u | static_cast<unsigned_type>(static_cast<unsigned_type>(raw[i]) << (8 * i)));
    return static_cast<Int>(u);
  }

  constexpr operator Int() const { return value(); }
};

using i16 = integer<std::int16_t>;   // Telegard's integer
using u16 = integer<std::uint16_t>;  // Telegard's word
using i32 = integer<std::int32_t>;   // Telegard's longint
using u32 = integer<std::uint32_t>;
using u64 = integer<std::uint64_t>;

static_assert(sizeof(i16) == 2 && sizeof(u16) == 2 && sizeof(i32) == 4 && alignof(i32) == 1);
static_assert(i16(std::int16_t{-2}).raw == bytes<2>{0xFE, 0xFF});
static_assert(i32(0x11223344).raw == bytes<4>{0x44, 0x33, 0x22, 0x11});

// string[N]: a length byte and at most N - 1 characters; the bytes past the
// length mean nothing. Kept raw: strtp2c turns one into text.
template <std::size_t N>
struct pstring {
  static_assert(N >= 1 && N <= 256);

  bytes<N> raw{};

  // Stores `text`, cut to the N - 1 characters the field holds; the rest of
  // the field becomes 0. For writing records; the program only reads them.
  constexpr pstring& operator=(std::string_view text) {
    raw = {};
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    raw[0] = static_cast<std::uint8_t>(n);
    for (std::size_t i = 0; i < n; ++i) raw[1 + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
  }

  friend constexpr bool operator==(const pstring&, const pstring&) = default;
};

// A type whose objects are exactly the bytes of the file that holds it.
template <typename Record>
concept file_layout = std::is_trivially_copyable_v<Record> && alignof(Record) == 1;

// The record a file holds, from its first bytes: a file shorter than the
// record leaves the rest 0, and bytes past the record are ignored.
template <file_layout Record, typename Range>
constexpr Record record_from(const Range& data) {
  bytes<sizeof(Record)> b{};
  std::size_t i = 0;
  for (auto byte : data) {
    if (i == b.size()) break;
    b[i++] = static_cast<std::uint8_t>(byte);
  }
  return std::bit_cast<Record>(b);
}

// The bytes of a record as the file holds them.
template <file_layout Record>
constexpr bytes<sizeof(Record)> bytes_of(const Record& record) {
  return std::bit_cast<bytes<sizeof(Record)>>(record);
}

}  // namespace quendrix::le
