// The journal that carries a run's change across a kill: its bytes, and that
// nothing but a whole journal is ever taken for one.
#include "tally/journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace quendrix::tally {
namespace {

change sample() {
  change c;
  for (int i = 0; i < 29; ++i) c.tally += static_cast<char>(0xA0 + i);
  c.exact_size = true;
  c.screen = "afiles/CALLERS.ANS";
  c.new_screen = "afiles/QDX12345.TMP";
  return c;
}

std::string le16(std::size_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// The layout written out by hand, with zlib's CRC-32 as the checksum.
std::string by_hand(const change& c) {
  std::string s = "QJNL";
  s += '\x01';
  s += c.exact_size ? '\x01' : '\x00';
  s += le16(c.tally.size()) + c.tally;
  s += le16(c.screen.size()) + c.screen + le16(c.new_screen.size()) + c.new_screen;
  const auto crc =
      static_cast<std::uint32_t>(::crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
  for (int i = 0; i < 4; ++i) s += static_cast<char>((crc >> (8 * i)) & 0xFF);
  return s;
}

TEST(Journal, IsLaidOutAsWrittenByHand) {
  EXPECT_EQ(journal_bytes(sample()), by_hand(sample()));
  change tally_only;
  tally_only.tally = std::string(20, '\x07');
  EXPECT_EQ(journal_bytes(tally_only), by_hand(tally_only));
}

TEST(Journal, GivesBackTheChangeItHolds) {
  const change c = sample();
  EXPECT_EQ(change_from_journal(by_hand(c)), c);
  change tally_only;
  tally_only.tally = std::string(29, '\0') + "1";
  EXPECT_EQ(change_from_journal(journal_bytes(tally_only)), tally_only);
}

TEST(Journal, APartOfAJournalIsNoJournal) {
  const std::string whole = journal_bytes(sample());
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(change_from_journal(whole.substr(0, n))) << "cut to " << n << " bytes";
  EXPECT_FALSE(change_from_journal(whole + "x"));
}

TEST(Journal, AnyDamagedByteIsSeen) {
  const std::string whole = journal_bytes(sample());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    for (const int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      EXPECT_FALSE(change_from_journal(damaged)) << "byte " << i << " flipped by " << flip;
    }
  }
}

TEST(Journal, AScreenWithoutItsNewFileIsRefused) {
  change c = sample();
  c.new_screen.clear();
  EXPECT_FALSE(change_from_journal(by_hand(c)));
  c = sample();
  c.screen.clear();
  EXPECT_FALSE(change_from_journal(by_hand(c)));
}

TEST(Journal, AnotherVersionIsRefused) {
  std::string s = by_hand(sample());
  s[4] = '\x02';
  const std::string body = s.substr(0, s.size() - 4);
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  std::string resealed = body;
  for (int i = 0; i < 4; ++i) resealed += static_cast<char>((crc >> (8 * i)) & 0xFF);
  EXPECT_FALSE(change_from_journal(resealed));
}

}  // namespace
}  // namespace quendrix::tally
