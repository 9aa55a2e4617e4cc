// What the tests expect a run of this version to leave in QUENDRIX.DAT:
// the first 29 bytes as the fields say (tally_dat writes them), then the
// place where its scan stopped, taken from the log's bytes by the tests'
// own reckoning (CRC-32 by zlib), and the last call the screen accounts for.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/telegard_files.h"

namespace quendrix::testing {

// `tally` holds `head` and, for the position head.loc in `log`, the log's
// last bytes before it (256, or all when fewer), an anchor of 8 of them and
// the bytes from its last line starts;
// with `shown`, the last caller number the screen accounts for is that.
::testing::AssertionResult tally_is(const std::string& tally, const tally_fields& head, const std::string& log,
                                    std::optional<std::int32_t> shown = std::nullopt);

}  // namespace quendrix::testing
