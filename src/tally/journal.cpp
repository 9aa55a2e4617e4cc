#include "tally/journal.h"

#include <cstdint>
#include <initializer_list>

namespace quendrix::tally {

namespace {

// Layout, integers little-endian:
//   "QJNL", version 1, flags (bit 0: exact size), then the tally's bytes,
//   the screen's path and the new screen's path, each a 16-bit length and
//   its bytes, and a CRC-32 of everything before it.
constexpr std::string_view mark = "QJNL";
constexpr std::uint8_t version = 1;
constexpr std::uint8_t exact_size_flag = 1;

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

void put_u16(std::string& out, std::size_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Takes bytes off the front of a journal, failing once anything is missing.
class reader {
 public:
  explicit reader(std::string_view bytes) : rest_(bytes) {}

  std::optional<std::string_view> take(std::size_t n) {
    if (rest_.size() < n) return std::nullopt;
    const std::string_view front = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return front;
  }
  std::optional<std::size_t> take_u16() {
    const auto b = take(2);
    if (!b) return std::nullopt;
    return static_cast<std::size_t>(static_cast<std::uint8_t>((*b)[0]) | static_cast<std::uint8_t>((*b)[1]) << 8);
  }
  std::optional<std::string> take_text() {
    const auto n = take_u16();
    if (!n) return std::nullopt;
    const auto text = take(*n);
    if (!text) return std::nullopt;
    return std::string(*text);
  }
  [[nodiscard]] bool empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

constexpr std::size_t longest_text = 0xFFFF;

}  // namespace

std::string journal_bytes(const change& c) {
  std::string out(mark);
  out += static_cast<char>(version);
  out += static_cast<char>(c.exact_size ? exact_size_flag : 0);
  for (const std::string* path : {&c.tally, &c.screen, &c.new_screen}) {
    const std::string_view text = std::string_view(*path).substr(0, longest_text);
    put_u16(out, text.size());
    out += text;
  }
  put_u32(out, crc32(out));
  return out;
}

std::optional<change> change_from_journal(std::string_view bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  std::uint32_t stored = 0;
  for (std::size_t i = 0; i < 4; ++i)
    stored |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[body.size() + i])) << (8 * i);
  if (crc32(body) != stored) return std::nullopt;

  reader r(body);
  const auto head = r.take(mark.size() + 2);
  if (!head || head->substr(0, mark.size()) != mark || static_cast<std::uint8_t>((*head)[4]) != version)
    return std::nullopt;
  change c;
  c.exact_size = (static_cast<std::uint8_t>((*head)[5]) & exact_size_flag) != 0;
  auto tally = r.take_text();
  auto screen = r.take_text();
  auto new_screen = r.take_text();
  if (!tally || !screen || !new_screen || !r.empty()) return std::nullopt;
  // Either both names or neither: a half-named screen cannot be finished.
  if (screen->empty() != new_screen->empty()) return std::nullopt;
  c.tally = std::move(*tally);
  c.screen = std::move(*screen);
  c.new_screen = std::move(*new_screen);
  return c;
}

}  // namespace quendrix::tally
