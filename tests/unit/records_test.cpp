// Telegard's records and the tally record, decoded from bytes that these
// tests lay out by hand at Telegard's offsets, written literally here and
// nowhere else in the tests: a field declared at a wrong place, or a field
// type that reads the wrong bytes, shows here.
#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/telegard_files.h"
#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

namespace quendrix {
namespace {

using testing::pascal;
using namespace std::string_literals;

// Turns hand-laid bytes into a record. The type has to be named at each call, since it cannot be
// deduced from a string. The tests below also rely on what happens at the edges: input shorter
// than the record leaves the remaining fields zero, and input longer than it is read only as far
// as the record goes.
template <typename Record>
Record record(const std::string& bytes) {
  return le::record_from<Record>(bytes);
}

// The way back from record<>(): the record's bytes as a string, so that they compare directly with
// a literal or with bytes built by put(). Building from a pair of iterators keeps zero bytes,
// which a plain C string would end at.
std::string file_bytes(const auto& record) {
  const auto b = le::bytes_of(record);
  return std::string(b.begin(), b.end());
}

// Overwrites as many bytes as the field has, so the buffer keeps its length and later offsets stay
// right. The field must fit: one that runs past the end would make the string longer, and a start
// past the end throws.
void put(std::string& b, std::size_t at, const std::string& field) { b.replace(at, field.size(), field); }
// Takes an unsigned value so that the shift brings in zeros; a negative field is given as its bit
// pattern, as 0xFFFE for -2, stored as FE FF. Both bytes must lie inside the buffer, because
// indexing does not check.
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
// Byte i takes bits 8*i to 8*i+7, so 0x12345678 is stored as 78 56 34 12. It works on the value
// and not on its memory, so the host's byte order plays no part.
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each integer field reads its bytes low byte first, whatever the host's
// byte order, and writes a value back as the same bytes.
struct integer_case {
  const char* what;
  // Its length chooses the field types under test: two bytes for i16 and u16, four for i32. Cases
  // are built with an explicit length, because most hold zero bytes.
  std::string stored;
  // Wide enough for each case; the test narrows it to the field's own type before comparing.
  std::int64_t value;
};

class LittleEndianInteger : public ::testing::TestWithParam<integer_case> {};

// Checks both directions for each case: the stored bytes must decode to the value, and the value
// must encode to exactly those bytes. An error made the same way in reading and writing would pass
// a round trip, but not this.
TEST_P(LittleEndianInteger, ReadsAndWritesItsBytesLowByteFirst) {
  const auto& c = GetParam();
  switch (c.stored.size()) {
    case 2: {
      const auto i = record<le::i16>(c.stored);
      const auto u = record<le::u16>(c.stored);
      EXPECT_EQ(static_cast<std::int16_t>(i), static_cast<std::int16_t>(c.value));
      // The same two bytes are read as unsigned too: for FF FF the case's -1 narrows to 65535
      // here, while the signed field above must give -1.
      EXPECT_EQ(static_cast<std::uint16_t>(u), static_cast<std::uint16_t>(c.value));
      EXPECT_EQ(file_bytes(le::i16(static_cast<std::int16_t>(c.value))), c.stored);
      EXPECT_EQ(file_bytes(le::u16(static_cast<std::uint16_t>(c.value))), c.stored);
      break;
    }
    case 4:
      EXPECT_EQ(static_cast<std::int32_t>(record<le::i32>(c.stored)), static_cast<std::int32_t>(c.value));
      EXPECT_EQ(file_bytes(le::i32(static_cast<std::int32_t>(c.value))), c.stored);
      break;
    default:
      // A case with any other length fails here instead of passing without a check.
      FAIL() << "no field of " << c.stored.size() << " bytes";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, LittleEndianInteger,
    ::testing::Values(integer_case{"one", std::string("\x01\x00", 2), 1},
                      integer_case{"low byte first", std::string("\x34\x12", 2), 0x1234},
                      integer_case{"all ones", std::string("\xFF\xFF", 2), -1},
                      integer_case{"sign bit", std::string("\x00\x80", 2), -32768},
                      integer_case{"largest positive", std::string("\xFF\x7F", 2), 32767},
                      integer_case{"four bytes", std::string("\x44\x33\x22\x11", 4), 0x11223344},
                      integer_case{"four bytes negative", std::string("\xFE\xFF\xFF\xFF", 4), -2},
                      integer_case{"four bytes sign bit", std::string("\x00\x00\x00\x80", 4), INT32_MIN},
                      integer_case{"high bytes only", std::string("\x00\x00\x01\x00", 4), 65536}),
    testing::case_name());
// clang-format on

TEST(Systatrec, EveryFieldQuendrixReadsComesFromItsOffset) {
  // The whole record is 5666 bytes. Starting from zeros means that a field read from a wrong place
  // most likely gives an empty text or 0, not the expected value.
  std::string b(5666, '\0');
  put(b, 0, pascal("C:\\TG\\GFILES\\", 80));
  put(b, 80, pascal("C:\\TG\\AFILES\\", 80));
  put(b, 240, pascal("C:\\TG\\TRAP\\", 80));
  put(b, 560, pascal("Board Name", 81));
  put(b, 641, pascal("555-555-0100", 13));
  // 5417 is where todayzlog starts in the record; the second number is the field's offset inside
  // it. The counts differ from one another, so two fields in swapped places would show.
  put16(b, 5417 + 21, 11);          // calls
  put16(b, 5417 + 23, 2);           // newusers
  put16(b, 5417 + 25, 7);           // pubpost
  put16(b, 5417 + 33, 3);           // uploads
  // 0xFFFE is 65534 unsigned and -2 signed; the expectation of -2 below shows that the field is
  // signed.
  put16(b, 5417 + 35, 0xFFFE);      // downloads, -2
  put32(b, 5417 + 37, 520);         // uk
  // Four different bytes, so a wrong byte order shows as well as a wrong offset.
  put32(b, 5417 + 41, 0x12345678);  // dk

  const telegard::systatrec s = record<telegard::systatrec>(b);
  EXPECT_EQ(telegard::strtp2c(s.gfilepath), "C:\\TG\\GFILES\\");
  EXPECT_EQ(telegard::strtp2c(s.afilepath), "C:\\TG\\AFILES\\");
  EXPECT_EQ(telegard::strtp2c(s.trappath), "C:\\TG\\TRAP\\");
  EXPECT_EQ(telegard::strtp2c(s.bbsname), "Board Name");
  EXPECT_EQ(telegard::strtp2c(s.bbsphone), "555-555-0100");
  EXPECT_EQ(s.todayzlog.calls, 11);
  EXPECT_EQ(s.todayzlog.newusers, 2);
  EXPECT_EQ(s.todayzlog.pubpost, 7);
  EXPECT_EQ(s.todayzlog.uploads, 3);
  EXPECT_EQ(s.todayzlog.downloads, -2);
  EXPECT_EQ(s.todayzlog.uk, 520);
  EXPECT_EQ(s.todayzlog.dk, 0x12345678);
}

// Fields Quendrix does not use, at the start, middle and end of the record,
// so that a wrong offset anywhere in the record's declaration shows.
TEST(Systatrec, FieldsAcrossTheWholeRecordLieAtTheirOffsets) {
  std::string b(5666, '\0');
  put(b, 160, pascal("MENUS\\", 80));
  put(b, 654, pascal("Sysop Name", 31));
  put16(b, 685, 500);               // maxusers
  b[696] = 1;                       // lock300
  put(b, 805, pascal("s255", 21));  // sop
  put(b, 1204, pascal("EDIT.EXE", 41));
  b[1283] = 20;                                    // maxprivpost
  b[1291] = 3;                                     // maxlogontries
  put16(b, 1340, 0xFFFF);                          // newapp
  // filearcinfo starts at 1368 and each element takes 137 bytes, so element 7 starts at 1368 + 959
  // = 2327. Its succlevel at 135 fills 2462 and 2463, and filearccomment follows at 2464. Checking
  // the first and the last of the eight elements therefore fixes the element size too.
  b[1368] = 1;                                     // filearcinfo[0].active
  put(b, 1368 + 1, pascal("ZIP", 4));              // filearcinfo[0].ext
  put16(b, 1368 + 7 * 137 + 135, 42);              // filearcinfo[7].succlevel
  put(b, 2464 + 2 * 81, pascal("Comment 3", 81));  // filearccomment[2]
  put(b, 2714, pascal("COM1", 11));                // remdevice
  // Only the top bit is set, which a signed 32-bit field must read as INT32_MIN.
  put32(b, 2753, 0x80000000U);                     // newcredit
  // newac is a set of bits, with the lowest bit of the first byte first. rlogon is bit 0 of byte
  // 2767; fnodeletion is bit 7 of the byte two further on, which makes it number 2 * 8 + 7 = 23 in
  // the set.
  b[2767] = 0x01;                                  // newac: rlogon
  b[2769] = static_cast<char>(0x80);               // newac: fnodeletion
  // Two bytes per element puts index 255 at 2840 + 510 = 3350; a wrong element width would miss
  // it.
  put16(b, 2840 + 2 * 255, 1440);                  // timeallow[255]
  put16(b, 4888, 0x8000);                          // postratio[0]
  put(b, 5400, pascal("12/22/26", 9));             // lastdate
  put32(b, 5411, 123456);                          // callernum
  put16(b, 5415, 99);                              // numusers
  put(b, 5417, pascal("12/22/26", 9));             // todayzlog.date
  // Follows directly on todayzlog, whose last field, dk, takes the four bytes from 5417 + 41 =
  // 5458 to 5461. A todayzlog of a wrong size would move this field and those after it.
  put16(b, 5462, 5);                               // postcredits
  put(b, 5588, pascal("PROT\\", 41));              // protpath
  // The last two bytes of the record, so this field catches an error in the size of anything
  // before it.
  put16(b, 5664, 0x0207);                          // versionid

  const telegard::systatrec s = record<telegard::systatrec>(b);
  EXPECT_EQ(telegard::strtp2c(s.menupath), "MENUS\\");
  EXPECT_EQ(telegard::strtp2c(s.sysopname), "Sysop Name");
  EXPECT_EQ(s.maxusers, 500);
  EXPECT_EQ(s.lock300, 1);
  EXPECT_EQ(telegard::strtp2c(s.sop), "s255");
  EXPECT_EQ(telegard::strtp2c(s.fsecmd), "EDIT.EXE");
  EXPECT_EQ(s.maxprivpost, 20);
  EXPECT_EQ(s.maxlogontries, 3);
  EXPECT_EQ(s.newapp, -1);
  EXPECT_EQ(s.filearcinfo[0].active, 1);
  EXPECT_EQ(telegard::strtp2c(s.filearcinfo[0].ext), "ZIP");
  EXPECT_EQ(s.filearcinfo[7].succlevel, 42);
  EXPECT_EQ(telegard::strtp2c(s.filearccomment[2]), "Comment 3");
  EXPECT_EQ(telegard::strtp2c(s.remdevice), "COM1");
  EXPECT_EQ(s.newcredit, INT32_MIN);
  EXPECT_TRUE(s.newac.test(telegard::uflag::rlogon));
  // A flag that was not set must read as clear, so a test() that answers true for everything fails
  // here.
  EXPECT_FALSE(s.newac.test(telegard::uflag::rchat));
  EXPECT_TRUE(s.newac.test(telegard::uflag::fnodeletion));
  EXPECT_EQ(s.timeallow[255], 1440);
  EXPECT_EQ(s.postratio[0], INT16_MIN);
  EXPECT_EQ(telegard::strtp2c(s.lastdate), "12/22/26");
  EXPECT_EQ(s.callernum, 123456);
  EXPECT_EQ(s.numusers, 99);
  EXPECT_EQ(telegard::strtp2c(s.todayzlog.date), "12/22/26");
  EXPECT_EQ(s.postcredits, 5);
  EXPECT_EQ(telegard::strtp2c(s.protpath), "PROT\\");
  EXPECT_EQ(s.versionid, 0x0207);
}

struct kilobytes {
  // The four bytes as the record holds them, put into uk and dk alike.
  std::uint32_t stored;
  // What is left of them in today's statistics.
  std::int16_t read;
};

class TodaysKilobytes : public ::testing::TestWithParam<kilobytes> {};

// Only the low 16 bits of uk and dk count, as a signed number.
TEST_P(TodaysKilobytes, KeepTheLow16BitsSigned) {
  std::string b(5666, '\0');
  put32(b, 5417 + 37, GetParam().stored);
  put32(b, 5417 + 41, GetParam().stored);
  // today_from() does the narrowing; the record itself still holds all 32 bits. For example 65541
  // is 0x00010005 and keeps 0x0005, which is 5; 32768 is 0x8000 and turns into -32768; 0xFFFF0010
  // keeps 0x0010, which is 16.
  const auto today = telegard::today_from(record<telegard::systatrec>(b).todayzlog);
  EXPECT_EQ(today.uk, GetParam().read);
  EXPECT_EQ(today.dk, GetParam().read);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Counts, TodaysKilobytes,
                         ::testing::Values(kilobytes{0, 0}, kilobytes{520, 520}, kilobytes{32767, 32767},
                                           kilobytes{32768, -32768}, kilobytes{65535, -1}, kilobytes{65536, 0},
                                           kilobytes{65536 + 5, 5}, kilobytes{0xFFFF0010U, 16}));
// clang-format on

TEST(Systatrec, AShortFileLeavesTheRestZero) {
  std::string b = pascal("GFILES\\", 80);
  // The length byte stands in a literal of its own because a hex escape takes in every hex digit
  // that follows: written together, the A and the F would become part of it.
  b += std::string(
      "\x05"
      "AFI",
      4);  // cut inside afilepath
  const telegard::systatrec s = record<telegard::systatrec>(b);
  EXPECT_EQ(telegard::strtp2c(s.gfilepath), "GFILES\\");
  // The length byte still claims five characters, but only three were in the file. The two missing
  // ones are zero, and the text is expected to end there.
  EXPECT_EQ(telegard::strtp2c(s.afilepath), "AFI");
  EXPECT_EQ(telegard::strtp2c(s.trappath), "");
  EXPECT_EQ(s.todayzlog.calls, 0);
  EXPECT_EQ(s.versionid, 0);
}

TEST(Systatrec, BytesPastTheRecordAreIgnored) {
  std::string b(5666, '\0');
  // The last field of the record, with 0xFF bytes directly behind it: reading even one byte too
  // far along would change the value.
  put16(b, 5664, 0x1234);
  b += std::string(100, '\xFF');
  EXPECT_EQ(record<telegard::systatrec>(b).versionid, 0x1234);
}

// Tests and tools write STATUS.DAT by filling the record: every field lands
// at its offset.
TEST(Systatrec, AFilledRecordPutsItsFieldsAtTheirOffsets) {
  // The braces zero the whole record, which the check of the remaining bytes at the end depends
  // on.
  telegard::systatrec s{};
  s.gfilepath = "G\\";
  s.trappath = "L\\";
  s.bbsphone = "555-555-0100";
  s.backsysoplogs = 7;
  s.callernum = 0x01020304;
  s.todayzlog.calls = 0x0506;
  s.todayzlog.dk = -2;
  s.versionid = 0x0207;
  const std::string b = file_bytes(s);
  // An assertion that ends the test, because the offsets used below are only valid in a string of
  // this size.
  ASSERT_EQ(b.size(), 5666U);
  EXPECT_EQ(b.substr(0, 4), std::string("\x02G\\\0", 4));
  EXPECT_EQ(b.substr(240, 3), "\x02L\\");
  EXPECT_EQ(b.substr(641, 13), pascal("555-555-0100", 13));
  EXPECT_EQ(b[1299], 7);
  EXPECT_EQ(b.substr(5411, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(b.substr(5417 + 21, 2), "\x06\x05");
  EXPECT_EQ(b.substr(5417 + 41, 4), "\xFE\xFF\xFF\xFF");
  EXPECT_EQ(b.substr(5664, 2), "\x07\x02");
  // Nothing else was set.
  std::string rest = b;
  // Blanks out each span that was set above, after which the record must be zero throughout. A
  // text counts only its length byte and characters, so the unused part of its field is checked
  // for zeros too. 5438 is 5417 + 21, calls, and 5458 is 5417 + 41, dk. A field newly set above
  // needs its span here.
  for (const auto& [at, width] : {std::pair<std::size_t, std::size_t>{0, 3},
                                  {240, 3},
                                  {641, 13},
                                  {1299, 1},
                                  {5411, 4},
                                  {5438, 2},
                                  {5458, 4},
                                  {5664, 2}})
    rest.replace(at, width, std::string(width, '\0'));
  EXPECT_EQ(rest, std::string(5666, '\0'));
}

TEST(Systatrec, ATextLongerThanItsFieldIsCutToTheField) {
  telegard::systatrec s{};
  s.bbsphone = "555-555-0100 ext. 7";
  // The 13-byte field has room for the length byte and 12 characters, so the length becomes 12 and
  // " ext. 7" is dropped. The fourteenth byte belongs to the next field and must still be zero:
  // the text may not spill over. The s suffix applies to the joined literal and keeps that final
  // zero.
  EXPECT_EQ(file_bytes(s).substr(641, 14),
            "\x0C"
            "555-555-0100"
            "\0"s);
}

TEST(Lcallers, FieldsComeFromTheirOffsets) {
  std::string b(74, '\0');
  put32(b, 0, 1042);
  // A name of 36 characters fills its field up to the byte before the number at 41, so a field
  // declared one byte too short or too long shows in the name or in the number.
  put(b, 4, pascal(std::string(36, 'N'), 37));
  put16(b, 41, 0xFFFE);
  put(b, 43, pascal("Anytown, ST", 31));
  const telegard::lcallers l = record<telegard::lcallers>(b);
  EXPECT_EQ(l.callernum, 1042);
  EXPECT_EQ(telegard::strtp2c(l.name), std::string(36, 'N'));
  EXPECT_EQ(l.number, -2);
  EXPECT_EQ(telegard::strtp2c(l.citystate), "Anytown, ST");
}

TEST(Lcallers, AFilledRecordPutsItsFieldsAtTheirOffsets) {
  telegard::lcallers l{};
  l.callernum = 1042;
  l.name = "Dark Rider";
  l.number = 17;
  l.citystate = "Anytown, ST";
  std::string expected(74, '\0');
  put32(expected, 0, 1042);
  put(expected, 4, pascal("Dark Rider", 37));
  put16(expected, 41, 17);
  put(expected, 43, pascal("Anytown, ST", 31));
  // Compares all 74 bytes, so the unused ends of both texts must be zero as well.
  EXPECT_EQ(file_bytes(l), expected);
}

TEST(Lcallers, AnEmptyFileIsAnEmptyRecord) {
  const telegard::lcallers l = record<telegard::lcallers>(std::string());
  EXPECT_EQ(telegard::strtp2c(l.name), "");
  EXPECT_EQ(l.number, 0);
}

TEST(Quendrixdat, IsWrittenAs100LittleEndianBytes) {
  tally::quendrixdat q;
  q.downloads = 1;
  q.uploads = -2;
  q.dlk = 0x0304;
  q.ulk = 0x0506;
  q.hangups = 7;
  q.calls = 8;
  q.posts = 9;
  q.newusers = 10;
  q.loc = 0x11223344;
  q.date = "12/23/26";
  q.head_crc = 0x55667788;
  q.place_size = 0x0100;
  q.place_crc = 0xA1B2C3D4;
  q.anchor_at = 0x42;
  q.anchor_start = {'#', '1', '7', '\x03'};
  q.anchor_crc = 0x01020304;
  q.shown_callernum = 1043;
  q.lines[0] = {22, 0x0A0B0C0D};
  // The first and the last of the eight lines are set and the six between stay zero, which fixes
  // both the size of an element, six bytes, and the number of them.
  q.lines[7] = {0x0123, 0xFFFFFFFF};
  // The explicit length keeps the zero bytes inside the literal. The parts add up to 100: 16 for
  // the eight counts, 4 for loc, 9 for the date, 23 from head_crc to shown_callernum and 48 for
  // the lines.
  const std::string expected(
      "\x01\x00\xFE\xFF\x04\x03\x06\x05\x07\x00\x08\x00\x09\x00\x0A\x00\x44\x33\x22\x11"
      "\x08"
      "12/23/26"
      "\x88\x77\x66\x55"
      "\x00\x01"
      "\xD4\xC3\xB2\xA1"
      "\x42"
      "#17\x03"
      "\x04\x03\x02\x01"
      "\x13\x04\x00\x00"
      "\x16\x00\x0D\x0C\x0B\x0A"
      "\0\0\0\0\0\0"
      "\0\0\0\0\0\0"
      "\0\0\0\0\0\0"
      "\0\0\0\0\0\0"
      "\0\0\0\0\0\0"
      "\0\0\0\0\0\0"
      "\x23\x01\xFF\xFF\xFF\xFF",
      100);
  EXPECT_EQ(file_bytes(q), expected);
  EXPECT_EQ(record<tally::quendrixdat>(expected), q);
}

// A tally of 29 bytes, an older version's: the statistics, position and
// date as in the whole record, and nothing after them.
TEST(Quendrixdat, ATwentyNineByteFileHasNoPlace) {
  // head_crc and shown_callernum are set to something other than zero here, so the zeros expected
  // below can only come from the cut. Byte 29 is where head_crc starts; loc ends at byte 19 and
  // survives.
  const std::string whole = file_bytes(tally::quendrixdat{.loc = 300, .head_crc = 0x55667788, .shown_callernum = 9});
  const auto q = record<tally::quendrixdat>(whole.substr(0, 29));
  EXPECT_EQ(q.loc, 300);
  EXPECT_EQ(q.head_crc, 0U);
  EXPECT_EQ(q.shown_callernum, 0);
}

// A tally of 20 bytes, without the date: its fields mean what they mean in
// a whole record, and the date is empty.
TEST(Quendrixdat, ATwentyByteFileHasAnEmptyDate) {
  const std::string twenty("\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\x07\x00\x08\x00\x44\x33\x22\x11", 20);
  const auto q = record<tally::quendrixdat>(twenty);
  EXPECT_EQ(q, (tally::quendrixdat{.downloads = 1,
                                   .uploads = 2,
                                   .dlk = 3,
                                   .ulk = 4,
                                   .hangups = 5,
                                   .calls = 6,
                                   .posts = 7,
                                   .newusers = 8,
                                   .loc = 0x11223344}));
  // The raw bytes are compared as well as the text, since a zero length byte alone would give an
  // empty text whatever followed it.
  EXPECT_EQ(q.date.raw, (le::bytes<9>{}));
  EXPECT_EQ(telegard::date_text(q.date), "");
}

TEST(Quendrixdat, AShortFileLeavesTheFieldsItDoesNotReachZero) {
  // Nine bytes: eight whole fields' worth up to the hang-ups' low byte.
  const std::string nine("\x01\x00\x02\x00\x03\x00\x04\x00\x05", 9);
  const tally::quendrixdat q = record<tally::quendrixdat>(nine);
  EXPECT_EQ(q.downloads, 1);
  EXPECT_EQ(q.ulk, 4);
  EXPECT_EQ(q.hangups, 5);
  EXPECT_EQ(q.calls, 0);
  EXPECT_EQ(q.loc, 0);
  EXPECT_EQ(record<tally::quendrixdat>(std::string()), tally::quendrixdat{});
}

TEST(Quendrixdat, HangUpsWrapAtSixteenBits) {
  tally::quendrixdat q;
  q.hangups = 32767;
  tally::add_hangups(q, 1);
  EXPECT_EQ(q.hangups, -32768);
  // 65538 is more than a 16-bit field holds; modulo 65536 it adds 2, and -32768 + 2 is -32766.
  tally::add_hangups(q, 65536 + 2);
  EXPECT_EQ(q.hangups, -32766);
}

TEST(Quendrixdat, ANewDayHoldsTodaysStatisticsAndStartsTheLogAgain) {
  telegard::today_stats today{
      .calls = 4, .newusers = 1, .pubpost = 6, .uploads = 2, .downloads = 3, .uk = 300, .dk = -5};
  today.date = "12/23/26";
  const tally::quendrixdat q = tally::fresh_day(today);
  // The tally has its own order and names: downloads 3, uploads 2, dlk from dk (-5, FB FF), ulk
  // from uk (300, 2C 01), hangups 0, then calls, posts from pubpost, and newusers. loc starts at
  // 0, and the 71 bytes after the date are zero.
  EXPECT_EQ(file_bytes(q), std::string("\x03\x00\x02\x00\xFB\xFF\x2C\x01\x00\x00\x04\x00\x06\x00\x01\x00"
                                       "\x00\x00\x00\x00"
                                       "\x08"
                                       "12/23/26",
                                       29) +
                               std::string(71, '\0'));

  tally::quendrixdat running = q;
  running.hangups = 5;
  running.loc = 1234;
  telegard::today_stats next{.calls = 9};
  next.date = "12/24/26";
  // Replaces the statistics and the date but keeps hangups and loc, which today_stats does not
  // supply. calls becomes 9, not 4 + 9, and counts that the new statistics leave at zero go back
  // to zero.
  tally::refresh(running, next);
  tally::quendrixdat expected{.hangups = 5, .calls = 9, .loc = 1234};
  expected.date = "12/24/26";
  EXPECT_EQ(running, expected);
}

// The date goes from STATUS.DAT to the tally as its 9 raw bytes, even bytes
// past its length that mean nothing.
TEST(Quendrixdat, TakesTodaysDateAsItsRawBytes) {
  std::string b(5666, '\0');
  // Length 5, five characters and three more bytes, nine in all. Copying the date as text would
  // lose the last three.
  put(b, 5417,
      std::string("\x05"
                  "12/2x\x01\x02\x03",
                  9));
  const auto today = telegard::today_from(record<telegard::systatrec>(b).todayzlog);
  const tally::quendrixdat q = tally::fresh_day(today);
  EXPECT_EQ(file_bytes(q).substr(20, 9), std::string("\x05"
                                                     "12/2x\x01\x02\x03",
                                                     9));
}

struct date_case {
  const char* what;
  // Must be no more than nine bytes, because the test copies it into the date without a bound.
  std::string field;
  std::string text;
};

class DateText : public ::testing::TestWithParam<date_case> {};

TEST_P(DateText, IsTheCharactersItsLengthClaims) {
  telegard::pstring<9> date;
  // Fills the raw field directly, since assigning a text would set a correct length and could
  // never produce the length of 255 that one case needs.
  std::copy(GetParam().field.begin(), GetParam().field.end(), date.raw.begin());
  EXPECT_EQ(telegard::date_text(date), GetParam().text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, DateText,
    ::testing::Values(date_case{"a date", "\x08" "12/23/26", "12/23/26"},
                      date_case{"all zero", std::string(9, '\0'), ""},
                      date_case{"shorter than a date", "\x03" "1/2" + std::string(5, 'x'), "1/2"},
                      date_case{"a length past the field is cut to 8", "\xFF" "12/23/26", "12/23/26"},
                      date_case{"colour codes stay as they are", "\x04" "^3ab" + std::string(4, '\0'), "^3ab"},
                      date_case{"a NUL stays as it is", std::string("\x03" "a\0b" "\0\0\0\0\0", 9), "a\0b"s}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix
