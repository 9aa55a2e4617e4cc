// Telegard's records and the tally record, decoded from bytes that the tests
// put at the offsets of the byte tables.
#include <gtest/gtest.h>

#include <string>

#include "support/telegard_files.h"
#include "tally/quendrixdat.h"
#include "telegard/lcallers.h"
#include "telegard/strtp2c.h"
#include "telegard/systatrec.h"

namespace quendrix {
namespace {

using testing::pascal;

template <std::size_t N>
le::bytes<N> record(const std::string& bytes) {
  return le::record_from<N>(bytes);
}

void put(std::string& b, std::size_t at, const std::string& field) { b.replace(at, field.size(), field); }
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(Systatrec, EveryFieldQuendrixReadsComesFromItsOffset) {
  std::string b(5666, '\0');
  put(b, 0, pascal("C:\\TG\\GFILES\\", 80));
  put(b, 80, pascal("C:\\TG\\AFILES\\", 80));
  put(b, 240, pascal("C:\\TG\\TRAP\\", 80));
  put(b, 560, pascal("Board Name", 81));
  put(b, 641, pascal("555-555-0100", 13));
  put16(b, 5417 + 21, 11);      // calls
  put16(b, 5417 + 23, 2);       // newusers
  put16(b, 5417 + 25, 7);       // pubpost
  put16(b, 5417 + 33, 3);       // uploads
  put16(b, 5417 + 35, 0xFFFE);  // downloads, -2
  put32(b, 5417 + 37, 520);     // uk
  put32(b, 5417 + 41, 0x12345678);  // dk

  const telegard::systatrec s = telegard::decode_systatrec(record<telegard::systatrec_size>(b));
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
// so that a wrong offset anywhere in the table shows.
TEST(Systatrec, FieldsAcrossTheWholeRecordLieAtTheirOffsets) {
  std::string b(5666, '\0');
  put(b, 160, pascal("MENUS\\", 80));
  put(b, 654, pascal("Sysop Name", 31));
  put16(b, 685, 500);  // maxusers
  b[696] = 1;          // lock300
  put(b, 805, pascal("s255", 21));  // sop
  put(b, 1204, pascal("EDIT.EXE", 41));
  b[1283] = 20;  // maxprivpost
  b[1291] = 3;   // maxlogontries
  put16(b, 1340, 0xFFFF);  // newapp
  b[1368] = 1;                                    // filearcinfo[0].active
  put(b, 1368 + 1, pascal("ZIP", 4));             // filearcinfo[0].ext
  put16(b, 1368 + 7 * 137 + 135, 42);             // filearcinfo[7].succlevel
  put(b, 2464 + 2 * 81, pascal("Comment 3", 81));  // filearccomment[2]
  put(b, 2714, pascal("COM1", 11));               // remdevice
  put32(b, 2753, 0x80000000U);                    // newcredit
  b[2767] = 0x01;                                 // newac: rlogon
  b[2769] = static_cast<char>(0x80);              // newac: fnodeletion
  put16(b, 2840 + 2 * 255, 1440);                 // timeallow[255]
  put16(b, 4888, 0x8000);                         // postratio[0]
  put(b, 5400, pascal("12/22/26", 9));            // lastdate
  put32(b, 5411, 123456);                         // callernum
  put16(b, 5415, 99);                             // numusers
  put(b, 5417, pascal("12/22/26", 9));            // todayzlog.date
  put16(b, 5462, 5);                              // postcredits
  put(b, 5588, pascal("PROT\\", 41));             // protpath
  put16(b, 5664, 0x0207);                         // versionid

  const telegard::systatrec s = telegard::decode_systatrec(record<telegard::systatrec_size>(b));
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
  std::uint32_t stored;
  std::int16_t read;
};

class TodaysKilobytes : public ::testing::TestWithParam<kilobytes> {};

// Only the low 16 bits of uk and dk count, as a signed number.
TEST_P(TodaysKilobytes, KeepTheLow16BitsSigned) {
  std::string b(5666, '\0');
  put32(b, 5417 + 37, GetParam().stored);
  put32(b, 5417 + 41, GetParam().stored);
  const auto today = telegard::today_from(telegard::decode_systatrec(record<telegard::systatrec_size>(b)).todayzlog);
  EXPECT_EQ(today.uk, GetParam().read);
  EXPECT_EQ(today.dk, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Counts, TodaysKilobytes,
                         ::testing::Values(kilobytes{0, 0}, kilobytes{520, 520}, kilobytes{32767, 32767},
                                           kilobytes{32768, -32768}, kilobytes{65535, -1}, kilobytes{65536, 0},
                                           kilobytes{65536 + 5, 5}, kilobytes{0xFFFF0010U, 16}));

TEST(Systatrec, AShortFileLeavesTheRestZero) {
  std::string b = pascal("GFILES\\", 80);
  b += std::string("\x05" "AFI", 4);  // cut inside afilepath
  const telegard::systatrec s = telegard::decode_systatrec(record<telegard::systatrec_size>(b));
  EXPECT_EQ(telegard::strtp2c(s.gfilepath), "GFILES\\");
  EXPECT_EQ(telegard::strtp2c(s.afilepath), "AFI");
  EXPECT_EQ(telegard::strtp2c(s.trappath), "");
  EXPECT_EQ(s.todayzlog.calls, 0);
  EXPECT_EQ(s.versionid, 0);
}

TEST(Systatrec, BytesPastTheRecordAreIgnored) {
  std::string b(5666, '\0');
  put16(b, 5664, 0x1234);
  b += std::string(100, '\xFF');
  EXPECT_EQ(telegard::decode_systatrec(record<telegard::systatrec_size>(b)).versionid, 0x1234);
}

TEST(Lcallers, FieldsComeFromTheirOffsets) {
  std::string b(74, '\0');
  put32(b, 0, 1042);
  put(b, 4, pascal(std::string(36, 'N'), 37));
  put16(b, 41, 0xFFFE);
  put(b, 43, pascal("Anytown, ST", 31));
  const telegard::lcallers l = telegard::decode_lcallers(record<telegard::lcallers_size>(b));
  EXPECT_EQ(l.callernum, 1042);
  EXPECT_EQ(telegard::strtp2c(l.name), std::string(36, 'N'));
  EXPECT_EQ(l.number, -2);
  EXPECT_EQ(telegard::strtp2c(l.citystate), "Anytown, ST");
}

TEST(Lcallers, AnEmptyFileIsAnEmptyRecord) {
  const telegard::lcallers l = telegard::decode_lcallers(record<telegard::lcallers_size>(std::string()));
  EXPECT_EQ(telegard::strtp2c(l.name), "");
  EXPECT_EQ(l.number, 0);
}

TEST(Quendrixdat, IsWrittenAsTwentyLittleEndianBytes) {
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
  const auto b = tally::encode(q);
  const std::string expected("\x01\x00\xFE\xFF\x04\x03\x06\x05\x07\x00\x08\x00\x09\x00\x0A\x00\x44\x33\x22\x11", 20);
  EXPECT_EQ(std::string(b.begin(), b.end()), expected);
  EXPECT_EQ(tally::decode(b), q);
}

TEST(Quendrixdat, AShortFileLeavesTheFieldsItDoesNotReachZero) {
  // Nine bytes: eight whole fields' worth up to the hang-ups' low byte.
  const std::string nine("\x01\x00\x02\x00\x03\x00\x04\x00\x05", 9);
  const tally::quendrixdat q = tally::decode(record<tally::quendrixdat_size>(nine));
  EXPECT_EQ(q.downloads, 1);
  EXPECT_EQ(q.ulk, 4);
  EXPECT_EQ(q.hangups, 5);
  EXPECT_EQ(q.calls, 0);
  EXPECT_EQ(q.loc, 0);
  EXPECT_EQ(tally::decode(record<tally::quendrixdat_size>(std::string())), tally::quendrixdat{});
}

TEST(Quendrixdat, HangUpsWrapAtSixteenBits) {
  tally::quendrixdat q;
  q.hangups = 32767;
  tally::add_hangups(q, 1);
  EXPECT_EQ(q.hangups, -32768);
  tally::add_hangups(q, 65536 + 2);
  EXPECT_EQ(q.hangups, -32766);
}

TEST(Quendrixdat, ANewDayHoldsTodaysStatisticsAndStartsTheLogAgain) {
  const telegard::today_stats today{.calls = 4, .newusers = 1, .pubpost = 6, .uploads = 2, .downloads = 3,
                                    .uk = 300, .dk = -5};
  const tally::quendrixdat q = tally::fresh_day(today);
  EXPECT_EQ(q, (tally::quendrixdat{.downloads = 3, .uploads = 2, .dlk = -5, .ulk = 300, .hangups = 0, .calls = 4,
                                   .posts = 6, .newusers = 1, .loc = 0}));

  tally::quendrixdat running = q;
  running.hangups = 5;
  running.loc = 1234;
  tally::refresh(running, telegard::today_stats{.calls = 9});
  EXPECT_EQ(running, (tally::quendrixdat{.hangups = 5, .calls = 9, .loc = 1234}));
}

}  // namespace
}  // namespace quendrix
