// STATUS.DAT, LASTON.DAT and QUENDRIX.DAT decoded from any bytes of any
// length; the tally record written back is the bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

using namespace quendrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span bytes(data, size);

  const telegard::systatrec s = telegard::decode_systatrec(le::record_from<telegard::systatrec_size>(bytes));
  for (const auto* field : {&s.gfilepath, &s.afilepath, &s.trappath}) telegard::strtp2c(*field);
  telegard::strtp2c(s.bbsname);
  telegard::strtp2c(s.bbsphone);
  telegard::today_from(s.todayzlog);

  const telegard::lcallers l = telegard::decode_lcallers(le::record_from<telegard::lcallers_size>(bytes));
  telegard::strtp2c(l.name);

  const auto raw = le::record_from<tally::quendrixdat_size>(bytes);
  if (tally::encode(tally::decode(raw)) != raw) std::abort();
  return 0;
}
