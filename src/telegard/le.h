// Little-endian field access for Telegard's records and our tally file.
//
// A record is kept as a fixed-size byte array exactly as it lies on disk, and
// every field is read or written at its offset, byte by byte, so nothing
// depends on the host's byte order or on how the compiler lays out a struct.
// A field is named by a `field_at` constant (offset and width from the record's
// byte table); one that would not fit inside its record, or whose width does
// not match the type it is read as, is a compile error.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace quendrix::le {

template <std::size_t N>
using bytes = std::array<std::uint8_t, N>;

struct field_at {
  std::size_t offset;
  std::size_t width;
};

// True when the fields follow one another from offset 0 without gaps or
// overlaps and end exactly at `total`: the whole byte table, checked at
// compile time against the record's size.
constexpr bool tiles(std::initializer_list<field_at> fields, std::size_t total) {
  std::size_t next = 0;
  for (const field_at& f : fields) {
    if (f.offset != next || f.width == 0) return false;
    next = f.offset + f.width;
  }
  return next == total;
}

template <field_at F, std::size_t N>
constexpr void check_inside() {
  static_assert(F.offset + F.width <= N, "field lies outside its record");
}

template <field_at F, std::size_t N>
constexpr std::uint8_t u8(const bytes<N>& b) {
  static_assert(F.width == 1, "not a one-byte field");
  check_inside<F, N>();
  return b[F.offset];
}

template <std::size_t N>
constexpr std::uint16_t u16_at(const bytes<N>& b, std::size_t off) {
  return static_cast<std::uint16_t>(b[off] | (b[off + 1] << 8));
}

template <field_at F, std::size_t N>
constexpr std::uint16_t u16(const bytes<N>& b) {
  static_assert(F.width == 2, "not a two-byte field");
  check_inside<F, N>();
  return u16_at(b, F.offset);
}

template <field_at F, std::size_t N>
constexpr std::int16_t i16(const bytes<N>& b) {
  return static_cast<std::int16_t>(u16<F>(b));
}

template <field_at F, std::size_t N>
constexpr std::int32_t i32(const bytes<N>& b) {
  static_assert(F.width == 4, "not a four-byte field");
  check_inside<F, N>();
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[F.offset + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The raw bytes of a field: Pascal strings, nested records, reserved runs.
template <field_at F, std::size_t N>
constexpr bytes<F.width> raw(const bytes<N>& b) {
  check_inside<F, N>();
  bytes<F.width> out{};
  for (std::size_t i = 0; i < F.width; ++i) out[i] = b[F.offset + i];
  return out;
}

// A field that is an array of `Count` equal items of `Width` bytes each.
template <field_at F, std::size_t Count, std::size_t N>
constexpr std::array<bytes<F.width / Count>, Count> items(const bytes<N>& b) {
  static_assert(F.width % Count == 0, "items do not divide the field");
  check_inside<F, N>();
  constexpr std::size_t width = F.width / Count;
  std::array<bytes<width>, Count> out{};
  for (std::size_t k = 0; k < Count; ++k)
    for (std::size_t i = 0; i < width; ++i) out[k][i] = b[F.offset + k * width + i];
  return out;
}

template <field_at F, std::size_t Count, std::size_t N>
constexpr std::array<std::int16_t, Count> i16s(const bytes<N>& b) {
  static_assert(F.width == 2 * Count, "not an array of two-byte integers");
  check_inside<F, N>();
  std::array<std::int16_t, Count> out{};
  for (std::size_t k = 0; k < Count; ++k) out[k] = static_cast<std::int16_t>(u16_at(b, F.offset + 2 * k));
  return out;
}

template <field_at F, std::size_t N>
constexpr void put16(bytes<N>& b, std::int16_t value) {
  static_assert(F.width == 2, "not a two-byte field");
  check_inside<F, N>();
  const auto v = static_cast<std::uint16_t>(value);
  b[F.offset] = static_cast<std::uint8_t>(v & 0xFF);
  b[F.offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

template <field_at F, std::size_t N>
constexpr void put32(bytes<N>& b, std::int32_t value) {
  static_assert(F.width == 4, "not a four-byte field");
  check_inside<F, N>();
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) b[F.offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// A record read from a file that is shorter than the record keeps zeros in
// the part the file does not reach; bytes past the record are ignored.
template <std::size_t N, typename Range>
constexpr bytes<N> record_from(const Range& data) {
  bytes<N> out{};
  std::size_t i = 0;
  for (auto byte : data) {
    if (i == N) break;
    out[i++] = static_cast<std::uint8_t>(byte);
  }
  return out;
}

}  // namespace quendrix::le
