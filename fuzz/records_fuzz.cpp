// STATUS.DAT, LASTON.DAT and QUENDRIX.DAT decoded from any bytes of any
// length; every record written back is the bytes it was read from, zeros
// past the end of a short input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

using namespace quendrix;

namespace {

// The record's bytes are the input's, then zeros.
template <typename Record>
Record round_trip(std::span<const std::uint8_t> input) {
  const auto record = le::record_from<Record>(input);
  const auto bytes = le::bytes_of(record);
  const std::size_t n = std::min(input.size(), bytes.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), input.begin())) std::abort();
  if (std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.end(), [](std::uint8_t b) { return b != 0; }))
    std::abort();
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span bytes(data, size);

  const auto s = round_trip<telegard::systatrec>(bytes);
  for (const auto* field : {&s.gfilepath, &s.afilepath, &s.trappath}) telegard::strtp2c(*field);
  telegard::strtp2c(s.bbsname);
  telegard::strtp2c(s.bbsphone);
  const telegard::today_stats today = telegard::today_from(s.todayzlog);
  if (today.uk != static_cast<std::int16_t>(static_cast<std::uint32_t>(std::int32_t{s.todayzlog.uk}) & 0xFFFFU))
    std::abort();

  const auto l = round_trip<telegard::lcallers>(bytes);
  telegard::strtp2c(l.name);

  round_trip<tally::quendrixdat>(bytes);
  return 0;
}
