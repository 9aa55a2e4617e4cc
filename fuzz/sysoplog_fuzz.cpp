// The block scanner from any resume position over any bytes, read in any
// pieces, against the character-at-a-time reference scanner: the same mark,
// the same hang-ups, the same resume position.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/reference_scan.h"
#include "telegard/sysoplog.h"

namespace {

class pieces final : public quendrix::telegard::log_source {
 public:
  pieces(std::string data, std::size_t start, std::size_t piece) : data_(std::move(data)), pos_(start), piece_(piece) {}
  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (pos_ >= data_.size()) return 0;
    const std::size_t n = std::min({buffer.size(), data_.size() - pos_, piece_});
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
    pos_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string data_;
  std::size_t pos_;
  std::size_t piece_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto piece = in.ConsumeIntegralInRange<std::size_t>(1, 70000);
  const auto loc = in.ConsumeIntegral<std::int32_t>();
  const std::string log = in.ConsumeRemainingBytesAsString();

  // As the run does: a negative position cannot be reached and the scan
  // starts at the log's first byte.
  const std::int64_t start = loc > 0 ? loc : 0;
  pieces source(log, static_cast<std::size_t>(start), piece);
  const auto got = quendrix::telegard::scan_sysoplog(source, start);
  const auto want = quendrix::testing::reference_scan(log, loc);
  if (got.today != want.today || got.hangups != want.hangups || got.end != want.end || got.read_error) std::abort();
  return 0;
}
