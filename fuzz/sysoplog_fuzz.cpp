// The block scanner from any resume position over any bytes, read in any
// pieces and perhaps failing part way, with the vector search and with the
// portable one, against the character-at-a-time reference: the same mark,
// the same line in front of it, the same hang-ups, the same resume position.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/reference_scan.h"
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
  return 0;
}
