// The block scanner from any resume position over any bytes, read in any
// pieces and perhaps failing part way, with the vector search and with the
// portable one, against the character-at-a-time reference: the same mark,
// the same line in front of it, the same hang-ups, the same resume position.
// Then the scan that looks for a place (some of the log's own bytes, or
// those bytes with one changed) as it reads the log from its start: the
// same place found as the reference's, and the same figures from there.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "support/reference_scan.h"
#include "tally/crc32.h"
#include "telegard/sysoplog.h"

namespace {

using quendrix::telegard::mark_search;

// The log from `start` on in pieces of `piece` bytes; with `fail_after` set,
// the read after that many bytes fails.
class pieces final : public quendrix::telegard::log_source {
 public:
  pieces(const std::string& data, std::size_t start, std::size_t piece, std::int64_t fail_after)
      : data_(data), pos_(start), piece_(piece), fail_after_(fail_after) {}
  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (fail_after_ >= 0 && delivered_ >= static_cast<std::size_t>(fail_after_)) return -1;
    if (pos_ >= data_.size()) return 0;
    std::size_t n = std::min({buffer.size(), data_.size() - pos_, piece_});
    if (fail_after_ >= 0) n = std::min(n, static_cast<std::size_t>(fail_after_) - delivered_);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
    pos_ += n;
    delivered_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  const std::string& data_;
  std::size_t pos_;
  std::size_t piece_;
  std::int64_t fail_after_;
  std::size_t delivered_ = 0;
};

// A place told by its own bytes.
class exact_place final : public quendrix::telegard::place_test {
 public:
  exact_place(const std::string& bytes, std::size_t anchor_at)
      : place_test(bytes.size(), quendrix::tally::crc32_of(bytes), anchor_at,
                   {static_cast<std::uint8_t>(bytes[anchor_at]), static_cast<std::uint8_t>(bytes[anchor_at + 1]),
                    static_cast<std::uint8_t>(bytes[anchor_at + 2]), static_cast<std::uint8_t>(bytes[anchor_at + 3])}),
        bytes_(bytes) {}
  [[nodiscard]] bool is_anchor(const std::uint8_t* anchor) const override {
    return std::memcmp(bytes_.data() + anchor_at, anchor, 8) == 0;
  }
  [[nodiscard]] bool is_place(const std::uint8_t* start) const override {
    return std::memcmp(bytes_.data(), start, bytes_.size()) == 0;
  }

 private:
  std::string bytes_;
};

// Each byte turned into one of the pieces that matter to the scan: logs dense
// with places where a mark may start, marks with CRs inside, windows that
// fail and cover the next mark, runs of plain text the search skips.
std::string pieced(const std::string& bytes) {
  using namespace std::string_view_literals;
  static const std::array<std::string_view, 33> pieces = {
      "T",
      "T",
      "H",
      "H",
      "To",
      "Hu",
      "Today",
      "Hung Up",
      "Tod\ray",
      "Hung\r Up",
      "T\r",
      "H\r",
      "\r",
      "\r",
      "\r\r\r\r",
      "\r\n",
      "\n",
      " ",
      "x",
      ".",
      "abc",
      "day",
      "ung Up",
      "oday",
      "TToday",
      "HHung Up",
      "........",
      "T\roday",
      "y",
      "p",
      "\x1a",
      "THE HIGH THANE",
      "\x03\x03"
      "1043\x03\x04 -- \x03\x00X #1\x03\x04 -- \x03\x03"sv};  // a caller line, up to its mark
  std::string log;
  for (const char c : bytes) log += pieces[static_cast<unsigned char>(c) % pieces.size()];
  return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto piece = in.ConsumeIntegralInRange<std::size_t>(1, 70000);
  const auto loc = in.ConsumeIntegral<std::int32_t>();
  const auto shape = in.ConsumeIntegral<std::uint8_t>();
  const auto fail_at = in.ConsumeIntegral<std::uint16_t>();
  const std::string bytes = in.ConsumeRemainingBytesAsString();
  const std::string log = (shape & 1) != 0 ? pieced(bytes) : bytes;

  // As the run does: a negative position cannot be reached and the scan
  // starts at the log's first byte.
  const std::int64_t start = loc > 0 ? loc : 0;
  const auto first = static_cast<std::size_t>(start);
  const std::size_t remaining = first < log.size() ? log.size() - first : 0;
  const std::int64_t fail_after = (shape & 2) != 0 ? static_cast<std::int64_t>(fail_at % (remaining + 1)) : -1;

  // A failed read leaves the scan where the bytes it had end: the reference
  // over the log cut there. The read fails unless a Ctrl-Z ended the data
  // before it.
  std::string seen = log;
  bool fails = false;
  if (fail_after >= 0) {
    if (remaining > 0) seen.resize(first + static_cast<std::size_t>(fail_after));
    fails = remaining == 0 || seen.find('\x1a', first) == std::string::npos;
  }
  const auto want = quendrix::testing::reference_scan(seen, loc);

  for (const mark_search search : {mark_search::vector, mark_search::portable}) {
    pieces source(log, first, piece, fail_after);
    const auto got = quendrix::telegard::scan_sysoplog(source, start, search);
    if (got.today != want.today || got.hangups != want.hangups || got.end != want.end ||
        got.mark_line != want.mark_line || got.read_error != fails)
      std::abort();
  }

  // The place: `size` bytes ending at `end`, its anchor from `anchor_at`.
  if (log.size() < 8) return 0;
  const std::size_t length = 8 + static_cast<std::size_t>(fail_at) % (quendrix::telegard::longest_place - 7);
  if (length > log.size()) return 0;
  const std::size_t end = length + static_cast<std::uint32_t>(loc) % (log.size() - length + 1);
  std::string place = log.substr(end - length, length);
  if ((shape & 4) != 0) place[static_cast<std::size_t>(shape) % length] ^= 0x20;
  const exact_place p(place, piece % (length - 7));
  const std::int64_t fail_from_start = (shape & 2) != 0 ? static_cast<std::int64_t>(fail_at % (log.size() + 1)) : -1;
  std::string read = log;
  if (fail_from_start >= 0) read.resize(static_cast<std::size_t>(fail_from_start));
  const auto place_end = quendrix::testing::reference_place_end(read, place);
  const auto from_place = quendrix::testing::reference_scan(read, place_end.value_or(0));
  const bool finding_fails = fail_from_start >= 0 && read.find('\x1a') == std::string::npos;
  for (const mark_search search : {mark_search::vector, mark_search::portable}) {
    pieces source(log, 0, piece, fail_from_start);
    const auto got = quendrix::telegard::scan_sysoplog_finding(source, p, search);
    if (got.place_end != place_end || got.today != from_place.today || got.hangups != from_place.hangups ||
        got.end != from_place.end || got.mark_line != from_place.mark_line || got.read_error != finding_fails)
      std::abort();
  }
  return 0;
}
