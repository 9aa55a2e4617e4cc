/*
 * Checks a tally file's bytes against what a test expects and says in the failure what differs.
 * The checks run from the file's length to its first 29 bytes, then to the place, anchor and line
 * starts recomputed from the log, and the first mismatch ends them. Later checks use offsets that
 * earlier ones have found to be in range.
 */
#include "support/expected_tally.h"

#include <zlib.h>

namespace quendrix::testing {

namespace {

std::uint32_t zlib_crc(const std::string& s) {
  return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

}  // namespace

::testing::AssertionResult tally_is(const std::string& tally, const tally_fields& head, const std::string& log,
                                    std::optional<std::int32_t> shown) {
  if (tally.size() != 100)
    return ::testing::AssertionFailure() << "the tally holds " << tally.size() << " bytes, not 100";
  tally_fields first = head;
  // Only the leading 29 bytes are compared here, so a place the caller left in the expected fields
  // must not count.
  first.place.reset();
  if (tally.substr(0, 29) != tally_dat(first)) {
    const tally_fields got = tally_from(tally.substr(0, 29));
    return ::testing::AssertionFailure() << "its first 29 bytes differ: hang-ups " << got.hangups << ", calls "
                                         << got.calls << ", posts " << got.posts << ", downloads " << got.downloads
                                         << ", position " << got.loc << " (not " << head.loc << "), date " << got.date;
  }
  const tally_place p = *tally_from(tally).place;
  // The position must lie inside the log before the substr below takes the bytes in front of it.
  if (head.loc < 0 || static_cast<std::size_t>(head.loc) > log.size())
    return ::testing::AssertionFailure() << "position " << head.loc << " is not in the log of " << log.size()
                                         << " bytes";
  // At position 1000 this is the 256 bytes from 744 on; at position 100 it is all 100 from the
  // log's start.
  const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(head.loc), 256);
  const std::string before = log.substr(static_cast<std::size_t>(head.loc) - size, size);
  if (p.head_crc != zlib_crc(tally.substr(0, 29)))
    return ::testing::AssertionFailure() << "its place is not tied to its first 29 bytes";
  if (p.size != size || p.crc != zlib_crc(before))
    return ::testing::AssertionFailure() << "its place is not the " << size << " bytes before position " << head.loc;
  // A place shorter than 8 bytes has no room for an anchor, so its anchor fields go unchecked.
  if (size >= 8) {
    if (p.anchor_at + 8U > size) return ::testing::AssertionFailure() << "its anchor lies past its place";
    const std::string anchor = before.substr(p.anchor_at, 8);
    if (p.anchor_start != anchor.substr(0, 4) || p.anchor_crc != zlib_crc(anchor))
      return ::testing::AssertionFailure() << "its anchor is not the place's 8 bytes at " << int{p.anchor_at};
  }
  // From each of its last 8 line starts (after a line feed, before the
  // position), the nearest first, to the position.
  std::vector<tally_line> lines;
  // A line feed at i - 2 means a line starts at i - 1. With 10 bytes and a line feed at index 4, i
  // is 6 and the line is the 5 bytes from index 5. A line feed as the last byte adds no line,
  // since nothing follows it.
  for (std::size_t i = size; i > 1 && lines.size() < 8; --i)
    if (before[i - 2] == '\n')
      lines.push_back({static_cast<std::uint16_t>(size - i + 1), zlib_crc(before.substr(i - 1))});
  if (p.lines != lines) return ::testing::AssertionFailure() << "its lines are not the place's last ones";
  if (shown && p.shown_callernum != *shown)
    return ::testing::AssertionFailure() << "the last call it accounts for is " << p.shown_callernum << ", not "
                                         << *shown;
  return ::testing::AssertionSuccess();
}

}  // namespace quendrix::testing
