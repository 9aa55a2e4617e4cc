/*
 * Fills the day's totals into the tail's compile-time piece list.
 */
#include "ansi/tail.h"

#include "ansi/screen_ends.h"

namespace quendrix::ansi {

std::string tail(const day_totals& totals) { return written(tail_pieces, totals); }

}  // namespace quendrix::ansi
