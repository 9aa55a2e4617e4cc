// The place where a scan stopped, as the tally keeps it: the log's last
// bytes before the position, told by their CRC-32 (held against zlib's) and
// an anchor of 8 of them; and when a tally's place is its position's.
#include "tally/log_place.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "support/case_name.h"
#include "tally/crc32.h"
#include "tally/store.h"

namespace quendrix::tally {
namespace {

using namespace std::string_literals;

std::uint32_t zlib_crc(const std::string& s) {
  return static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

const std::string a_call =
    "\r\n\x03\x03Logon \x03\x05[3:00 pm  Wed Dec 23, 2026]\x03\x04 (2400 baud)\r\n"
    "\x03\x03"
    "1043\x03\x04 -- \x03\x00"s +
    "Dark Rider #17\x03\x04 -- \x03\x03Today 1\r\n" +
    "   Read mail, scanned new messages\r\n\x03\x04Read: \x03\x03"
    "0\x03\x04 / Time on: \x03\x03"
    "1\r\n";

// Whatever the bytes, the place covers the last 256 of them (or all),
// names their CRC-32, and its anchor is 8 of those bytes, named by their
// first two and their own CRC-32.
// The window's CRC-32 slid a byte at a time along bytes of every value is
// zlib's of the same bytes at every step, for windows of the sizes a place
// can have.
TEST(SlidingCrc, IsZlibsOfTheWindowAtEveryStep) {
  std::mt19937 random(20270101);
  std::string log;
  for (int i = 0; i < 1200; ++i) log += static_cast<char>(random() % 256);
  log += std::string(300, '0');
  for (const std::size_t length : {1U, 2U, 8U, 100U, 255U, 256U}) {
    const crc32_window window(length);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(log.data());
    std::uint32_t state = window.state_of(bytes);
    for (std::size_t at = 0;; ++at) {
      ASSERT_EQ(crc32_window::value(state), zlib_crc(log.substr(at, length))) << length << " bytes from " << at;
      if (at + length == log.size()) break;
      state = window.slide(state, bytes[at], bytes[at + length]);
    }
  }
}

TEST(LogPlace, IsTheLastBytesBeforeThePositionAndAnAnchorInThem) {
  std::string log;
  while (log.size() < 1000) log += a_call;
  for (const std::size_t end : {std::size_t{8}, std::size_t{100}, std::size_t{255}, std::size_t{256}, std::size_t{257},
                                a_call.size(), std::size_t{999}}) {
    SCOPED_TRACE(end);
    const std::string before = log.substr(0, end);
    const log_place p = place_at_end_of(before);
    const std::string last = before.substr(end - std::min<std::size_t>(end, 256));
    EXPECT_EQ(p.size, last.size());
    EXPECT_EQ(p.crc, zlib_crc(last));
    ASSERT_LE(p.anchor_at + anchor_length, last.size());
    const std::string anchor = last.substr(p.anchor_at, anchor_length);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.anchor_start[i], static_cast<std::uint8_t>(anchor[i]));
    EXPECT_EQ(p.anchor_crc, zlib_crc(anchor));
    EXPECT_TRUE(is_place(p, last));
    EXPECT_TRUE(is_anchor(p, anchor));
    std::string other = last;
    other[other.size() / 2] ^= 1;
    EXPECT_FALSE(is_place(p, other));
    EXPECT_FALSE(is_place(p, last.substr(1)));
  }
}

// An anchor the search finds rarely: a pair the place holds once, of no
// blank, line end or colour code when there is one.
TEST(LogPlace, AnchorsAtAPairThePlaceHoldsOnce) {
  const log_place p = place_at_end_of(std::string(100, ' ') + "\r\n   Xq   " + std::string(100, ' '));
  EXPECT_EQ(p.anchor_start, (std::array<std::uint8_t, 4>{'X', 'q', ' ', ' '}));
}

// A log cut to its last lines begins with the bytes from one of the
// place's line starts to the position: the most of them it holds.
TEST(LogPlace, KeepsItsLastLinesForALogCutToThem) {
  const std::string other_call =
      "\r\n\x03\x03"
      "1042\x03\x04 -- \x03\x00"s +
      "Amiga Annie #42\x03\x04 -- \x03\x03Today 1\r\n";
  const std::string log = other_call + other_call + a_call;
  const log_place p = place_at_end_of(log);
  const std::string last_two =
      "   Read mail, scanned new messages\r\n\x03\x04Read: \x03\x03"
      "0\x03\x04 / Time on: \x03\x03"
      "1\r\n";
  ASSERT_EQ(log.substr(log.size() - last_two.size()), last_two);
  EXPECT_EQ(p.lines[1].size, last_two.size());
  EXPECT_EQ(p.lines[1].crc, zlib_crc(last_two));
  EXPECT_EQ(kept_lines_at_start(p, last_two + a_call), last_two.size());
  EXPECT_EQ(kept_lines_at_start(p, a_call), a_call.size());  // cut to the last call
  const std::string six_lines = log.substr(log.size() - p.lines[5].size);
  EXPECT_EQ(kept_lines_at_start(p, six_lines + "\r\nmore"), six_lines.size());

  // Cut by bytes, in the middle of Amiga Annie's caller line: the rest of
  // it, then the lines after it.
  const std::string rest_of_line = "Annie #42\x03\x04 -- \x03\x03Today 1\r\n";
  ASSERT_EQ(log.substr(log.size() - a_call.size() - rest_of_line.size(), rest_of_line.size()), rest_of_line);
  EXPECT_EQ(kept_lines_at_start(p, rest_of_line + a_call), rest_of_line.size() + a_call.size());
  EXPECT_EQ(kept_lines_at_start(p, rest_of_line + "   Posted a reply\r\n" + a_call), std::nullopt);
  // A first line the place does not hold, no longer than that caller line,
  // cannot be told from its rest: what follows it is what the last run
  // read last, to its position, and is not read again.
  EXPECT_EQ(kept_lines_at_start(p, "   Posted a reply\r\n" + a_call), 19 + a_call.size());
  // A longer one is no rest of it.
  EXPECT_EQ(kept_lines_at_start(p, std::string(60, '-') + "\r\n" + a_call), std::nullopt);
}

// What tells one call from the next in a log of the same lines call after
// call is the caller number: the anchor starts at the place's longest run
// of digits, the latest of them (the caller line comes after the logon
// line's year).
TEST(LogPlace, AnchorsAtTheLatestLongestRunOfDigits) {
  const log_place p = place_at_end_of(a_call);
  EXPECT_EQ(p.anchor_start, (std::array<std::uint8_t, 4>{'1', '0', '4', '3'}));
  EXPECT_EQ(p.anchor_crc, zlib_crc(a_call.substr(a_call.find("1043"), 8)));
}

TEST(LogPlace, BeforeTheEighthByteItHasNoAnchor) {
  const log_place p = place_at_end_of("\r\nabc");
  EXPECT_EQ(p.size, 5);
  EXPECT_FALSE(p.searchable());
  EXPECT_EQ(p.crc, zlib_crc("\r\nabc"));
  EXPECT_FALSE(place_at_end_of("").searchable());
  EXPECT_EQ(place_at_end_of("").size, 0);
}

struct kept_case {
  const char* what;
  std::int32_t loc;
  std::uint16_t size;
  std::uint8_t anchor_at;
  std::int64_t file_size;
  // The position and the calls the first 29 bytes held when the place was
  // written with them; a run of an older version may have changed them
  // since.
  std::int32_t written_loc;
  std::int16_t written_calls;
  bool kept;
};

class KeptPlace : public ::testing::TestWithParam<kept_case> {};

TEST_P(KeptPlace, IsThePositionsOnlyWhenARunOfThisVersionLeftIt) {
  const kept_case& c = GetParam();
  quendrixdat q{.calls = c.written_calls, .loc = c.written_loc, .place_size = c.size, .anchor_at = c.anchor_at};
  q.head_crc = zlib_crc(record_bytes(q).substr(0, 29));
  q.calls = 0;
  q.loc = c.loc;
  EXPECT_EQ(kept_place(q, c.file_size).has_value(), c.kept);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tallies, KeptPlace,
    ::testing::Values(
        kept_case{"this version's", 1924, 256, 10, 100, 1924, 0, true},
        kept_case{"at the log's start", 0, 0, 0, 100, 0, 0, true},
        kept_case{"in the log's first bytes", 100, 100, 92, 100, 100, 0, true},
        kept_case{"an older version's, 29 bytes", 1924, 256, 10, 29, 1924, 0, false},
        kept_case{"whose position an older version moved", 2200, 256, 10, 100, 1924, 0, false},
        kept_case{"whose calls an older version counted, at the same position", 1924, 256, 10, 100, 1924, 3, false},
        kept_case{"longer than 256 bytes", 1924, 300, 10, 100, 1924, 0, false},
        kept_case{"shorter than the bytes before it", 1924, 100, 10, 100, 1924, 0, false},
        kept_case{"an anchor past its end", 1924, 256, 250, 100, 1924, 0, false},
        kept_case{"a negative position", -5, 0, 0, 100, -5, 0, false}),
    testing::case_name());
// clang-format on

// As the record is written, its place is tied to its first 29 bytes: it
// is the tally's place read back, and none once any of them changes.
TEST(LogPlace, IsKeptForTheFirstBytesItWasWrittenWith) {
  const std::string log = a_call + a_call;
  quendrixdat q{.calls = 2, .loc = static_cast<std::int32_t>(log.size())};
  const log_place p = place_at_end_of(log);
  keep_place(q, p);
  const std::string written = record_bytes(q);
  EXPECT_EQ(le::record_from<quendrixdat>(written).head_crc, zlib_crc(written.substr(0, 29)));
  EXPECT_EQ(kept_place(le::record_from<quendrixdat>(written), 100), p);
  for (std::size_t at = 0; at < 29; ++at) {
    std::string changed = written;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_EQ(kept_place(le::record_from<quendrixdat>(changed), 100), std::nullopt) << "byte " << at;
  }
}

}  // namespace
}  // namespace quendrix::tally
