// The journal that carries a run's change across a kill: its bytes, that
// nothing but a whole journal is ever taken for one, and the names it is
// given beside its screen.
#include "tally/journal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "support/case_name.h"
#include "tally/crc32.h"

namespace quendrix::tally {
namespace {

// A change whose values make mistakes of layout visible: the two tallies differ in length and in
// bytes (0x10 to 0x23, and 0xA0 to 0xBC), so one cannot pass for the other.
change sample() {
  change c;
  c.tally_identity = "/srv/dos/c/tg/GFILES/QUENDRIX.DAT";
  for (int i = 0; i < 20; ++i) c.tally_before += static_cast<char>(0x10 + i);
  for (int i = 0; i < 29; ++i) c.tally += static_cast<char>(0xA0 + i);
  c.exact_size = true;
  // The four bytes of 0x01020304 all differ, so a wrong byte order shows, and 0x123456789A needs
  // five bytes, so a size cut to 32 bits shows too.
  c.files = {{"QDX0AB12.TMP", "CALLERS.YST", 1383, 0x01020304U}, {"QDXZZ9Z1.TMP", "CALLERS.ANS", 0x123456789AULL, 7}};
  return c;
}

// Lowest byte first, whatever the host's own order: 1383 is 0x567, so le(1383, 4) gives 67 05 00
// 00.
std::string le(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A length in two bytes and then the bytes themselves, with no terminator: "CALLERS.ANS" starts
// with 0B 00. An empty text is still written, as 00 00.
std::string text(const std::string& t) { return le(t.size(), 2) + t; }

// The checksum covers every byte before it, the head included, and comes last.
std::string sealed(const std::string& body) {
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return body + le(crc, 4);
}

// The layout written out by hand, with zlib's CRC-32 as the checksum.
std::string by_hand(const change& c, std::uint8_t version = 3) {
  // The head takes eight bytes: the mark, the version, the flags, the number of files and a
  // reserved zero. For sample() it is 51 4A 4E 4C 03 01 02 00.
  std::string s = "QJNL";
  s += static_cast<char>(version);
  s += c.exact_size ? '\x01' : '\x00';
  s += static_cast<char>(c.files.size());
  s += '\x00';
  s += text(c.tally_identity) + text(c.tally_before) + text(c.tally);
  for (const renamed_file& f : c.files) s += le(f.size, 8) + le(f.crc, 4) + text(f.from) + text(f.to);
  return sealed(s);
}

TEST(Journal, IsLaidOutAsWrittenByHand) {
  EXPECT_EQ(journal_bytes(sample()), by_hand(sample()));
  // The second change turns each choice the other way: the flag is clear, the tally before is
  // empty and there is one file.
  change one = sample();
  one.exact_size = false;
  one.tally_before.clear();
  one.files.erase(one.files.begin());
  EXPECT_EQ(journal_bytes(one), by_hand(one));
}

TEST(Journal, GivesBackTheChangeItHolds) {
  change c = sample();
  EXPECT_EQ(change_from_journal(by_hand(c)), c);
  // A new day's: yesterday's screen, the screen and its plain copy.
  c.files.push_back({"QDX00MSG.TMP", "CALLERS.MSG", 990, 0xCAFEF00DU});
  EXPECT_EQ(change_from_journal(by_hand(c)), c);
}

// A board upgraded while a change was pending has the journal of the
// version before, laid out the same: its change is read as it was.
TEST(Journal, OfTheVersionBeforeIsReadToo) {
  change c = sample();
  // The version is part of what is compared, so the reader has to give back the 2 it found and not
  // its own.
  c.version = 2;
  EXPECT_EQ(change_from_journal(by_hand(c, 2)), c);
}

// Whatever the writer writes, the reader takes: the longest journal either
// allows is the same.
TEST(Journal, OfTheLongestLengthIsWrittenAndReadAndOneByteMoreIsNeither) {
  change c = sample();
  // The length before the path takes two bytes however long the path is, so all the rest stays the
  // same size. sample() makes 178 bytes, 33 of them the path, which leaves 145.
  const std::size_t others = by_hand(c).size() - c.tally_identity.size();
  c.tally_identity = std::string(longest_journal - others, 'p');
  const auto longest = journal_bytes(c);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->size(), longest_journal);
  EXPECT_EQ(*longest, by_hand(c));
  EXPECT_EQ(change_from_journal(*longest), c);
  // One byte more and the writer gives nothing. The reader gets the same change sealed with a
  // correct checksum, so only the length can be its reason to refuse.
  c.tally_identity += 'p';
  EXPECT_FALSE(journal_bytes(c));
  EXPECT_FALSE(change_from_journal(by_hand(c)));
}

TEST(Journal, APartOfAJournalIsNoJournal) {
  const std::string whole = *journal_bytes(sample());
  // The cuts run from nothing at all to one byte short of the whole, so those inside the head, a
  // length or the checksum are all among them.
  for (std::size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(change_from_journal(whole.substr(0, n))) << "cut to " << n << " bytes";
  EXPECT_FALSE(change_from_journal(whole + "x"));
}

TEST(Journal, AnyDamagedByteIsSeen) {
  const std::string whole = *journal_bytes(sample());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // The lowest bit, the highest bit and all eight. CRC-32 detects any change confined to one
    // byte, so none of these can slip through, not even in the checksum itself.
    for (const int flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[i] = static_cast<char>(damaged[i] ^ flip);
      EXPECT_FALSE(change_from_journal(damaged)) << "byte " << i << " flipped by " << flip;
    }
  }
}

// Heads that a whole, sealed journal may still not have.
struct bad_head {
  const char* what;
  // The bytes without their checksum; the test adds a correct one, so that a refusal cannot come
  // from the checksum.
  std::string bytes;
};

std::string head(std::uint8_t version, std::uint8_t flags, std::uint8_t files, std::uint8_t reserved) {
  return std::string("QJNL") + static_cast<char>(version) + static_cast<char>(flags) + static_cast<char>(files) +
         static_cast<char>(reserved);
}

// What follows the head, with a number of files chosen apart from the one the head states, so the
// two can be made to disagree.
std::string body_after_head(std::size_t files) {
  change c = sample();
  std::string s = text(c.tally_identity) + text(c.tally_before) + text(c.tally);
  for (std::size_t i = 0; i < files; ++i) {
    // sample() has two files, so the third and fourth entries repeat the first and second.
    const renamed_file& f = c.files[i % 2];
    s += le(f.size, 8) + le(f.crc, 4) + text(f.from) + text(f.to);
  }
  return s;
}

// gtest finds this by the type's namespace and shows the case in words; without it a failure would
// print the raw bytes of the struct.
void PrintTo(const bad_head& c, std::ostream* os) { *os << c.what; }

class JournalHead : public ::testing::TestWithParam<bad_head> {};

TEST_P(JournalHead, IsRefusedEvenWhenSealed) { EXPECT_FALSE(change_from_journal(sealed(GetParam().bytes))); }

INSTANTIATE_TEST_SUITE_P(Heads, JournalHead,
                         ::testing::Values(bad_head{"the first version", head(1, 0, 1, 0) + body_after_head(1)},
                                           bad_head{"a later version", head(4, 0, 1, 0) + body_after_head(1)},
                                           bad_head{"another mark",
                                                    "QJNX" + head(3, 0, 1, 0).substr(4) + body_after_head(1)},
                                           bad_head{"no file", head(3, 0, 0, 0) + body_after_head(0)},
                                           bad_head{"three files in version 2", head(2, 0, 3, 0) + body_after_head(3)},
                                           bad_head{"four files", head(3, 0, 4, 0) + body_after_head(4)},
                                           bad_head{"an unknown flag", head(3, 2, 1, 0) + body_after_head(1)},
                                           bad_head{"a reserved byte set", head(3, 0, 1, 1) + body_after_head(1)},
                                           bad_head{"more files than it says", head(3, 0, 1, 0) + body_after_head(2)},
                                           bad_head{"longer than any journal", head(3, 0, 1, 0) + body_after_head(1) +
                                                                                   std::string(longest_journal, 'x')}),
                         testing::case_name());

struct screen_names {
  const char* screen;
  const char* journal;
  const char* yesterday;
};

class JournalNames : public ::testing::TestWithParam<screen_names> {};

// Only the last extension is replaced, so A.B.ANS becomes A.B.QJN, and a name without one has it
// added. The rest of the name keeps its case while the new extension is in capitals.
TEST_P(JournalNames, FollowTheScreensName) {
  EXPECT_EQ(journal_name_for(GetParam().screen), GetParam().journal);
  EXPECT_EQ(yesterday_name_for(GetParam().screen), GetParam().yesterday);
}

INSTANTIATE_TEST_SUITE_P(Screens, JournalNames,
                         ::testing::Values(screen_names{"CALLERS.ANS", "CALLERS.QJN", "CALLERS.YST"},
                                           screen_names{"CALLERS", "CALLERS.QJN", "CALLERS.YST"},
                                           screen_names{"logon1.ans", "logon1.QJN", "logon1.YST"},
                                           screen_names{"A.B.ANS", "A.B.QJN", "A.B.YST"}));

TEST(Crc32, AgreesWithZlibWhenTakenInPieces) {
  std::string bytes;
  // The shift changes the pattern every 128 bytes, so the data does not simply repeat and a piece
  // left out or taken twice would show.
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>((i * 131) ^ (i >> 7));
  crc32 pieces;
  // The pieces are 1, 65535 and 4464 bytes, which add up to the 70000. The first leaves the second
  // starting at an odd offset and ending at 65536, so the state carried between calls is put to
  // the test.
  pieces.add(bytes.substr(0, 1));
  pieces.add(bytes.substr(1, 65535));
  pieces.add(bytes.substr(65536));
  const auto zlib = static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  EXPECT_EQ(pieces.value(), zlib);
  EXPECT_EQ(crc32_of(""), 0U);
}

}  // namespace
}  // namespace quendrix::tally
