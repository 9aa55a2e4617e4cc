// The SYSOP.LOG scan: the cases it must get right, and the block scanner, with
// the vector search and with the portable one, held against the
// character-at-a-time reference on many generated logs.
#include "telegard/sysoplog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/reference_scan.h"
#include "tally/crc32.h"

namespace quendrix::telegard {
namespace {

using namespace std::string_literals;
using testing::reference_scan;

// The log from `start` on, handed out in pieces whose sizes follow
// `chunks` (cycled; 0 means as much as asked), and failing after
// `fail_after` bytes when that is set.
class memory_log final : public log_source {
 public:
  // The position and the failure point are measured differently: start is an offset into the whole
  // log, while fail_after counts bytes handed out from start on. With start 7 and fail_after 3,
  // bytes 7 to 9 are delivered and the next read fails. The default of -1 means reading never
  // fails.
  memory_log(std::string data, std::int64_t start, std::vector<std::size_t> chunks = {0}, std::int64_t fail_after = -1)
      : data_(std::move(data)),
        pos_(static_cast<std::size_t>(start)),
        chunks_(std::move(chunks)),
        fail_after_(fail_after) {}

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    // The failure test comes before the end-of-data test, so a log set to fail exactly at its end
    // reports -1 and not the 0 of an orderly end.
    if (fail_after_ >= 0 && delivered_ >= static_cast<std::size_t>(fail_after_)) return -1;
    // A start beyond the data lands here on the first read, which gives an empty log instead of an
    // access outside the string. The tests with a resume position past the end depend on that.
    if (pos_ >= data_.size()) return 0;
    std::size_t n = std::min(buffer.size(), data_.size() - pos_);
    // The turn advances only on reads that deliver something, so the sizes {3, 1} give pieces of
    // 3, 1, 3, 1 and so on. The list must hold at least one entry, as its size is the divisor.
    const std::size_t chunk = chunks_[turn_++ % chunks_.size()];
    if (chunk != 0) n = std::min(n, chunk);
    // The check at the top guarantees that delivered_ is still below the limit here, so the
    // subtraction cannot wrap. Clipping makes the failure exact to the byte: with pieces of 3 and
    // a limit of 20, six full pieces are followed by one of 2, and only then does a read return
    // -1.
    if (fail_after_ >= 0) n = std::min(n, static_cast<std::size_t>(fail_after_) - delivered_);
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
    pos_ += n;
    delivered_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::string data_;
  std::size_t pos_;
  std::vector<std::size_t> chunks_;
  std::int64_t fail_after_;
  std::size_t turn_ = 0;
  // Bytes handed out so far, kept apart from pos_ because pos_ begins at the start offset and so
  // cannot be compared with fail_after_.
  std::size_t delivered_ = 0;
};

// The same start goes to the source and to the scanner: the source begins delivering there, and
// the scanner needs the number to report its end as an offset in the whole log. Passing two
// different values would shift every expected end.
log_scan scan(const std::string& log, std::int64_t start, std::vector<std::size_t> chunks = {0},
              mark_search search = mark_search::vector) {
  memory_log source(log, start, std::move(chunks));
  return scan_sysoplog(source, start, search);
}

// Keeps only the four figures that the reference also gives. The read error and the place's end
// are not among them, so tests that care about those must check them separately.
testing::reference_result as_reference(const log_scan& got) { return {got.today, got.hangups, got.end, got.mark_line}; }

// Both ways of finding where a mark may start; every case runs with each.
constexpr std::array searches = {mark_search::vector, mark_search::portable};

// Used in failure messages, since nearly every check runs once for each search and a bare mismatch
// would not tell which of the two was at fault.
const char* search_name(mark_search search) { return search == mark_search::vector ? "vector" : "portable"; }

// On x86-64, SSE2 is always there: the vector search must not have been left
// out of the build unnoticed, or the tests below would try the portable one
// twice.
TEST(LogScanSearch, TheVectorSearchIsBuiltOnX86_64) {
#if defined(__x86_64__)
  // Comparing the two searches proves nothing if both names lead to the same code, so this fails
  // outright when the vector one is absent. Other processors skip the test, because there its
  // absence may be legitimate.
  EXPECT_TRUE(vector_mark_search_built);
#else
  GTEST_SKIP() << "not an x86-64 build";
#endif
}

// One log with its figures worked out by hand. The cases fix how much a failed window uses up: its
// own length plus one character. A T at 0 that starts no mark covers 0 to 5, so "Today" at 5 is
// hidden and at 6 is found; for "Hung Up" the reach is eight characters. CRs are left out of that
// count.
struct log_case {
  const char* what;
  std::string log;
  std::int64_t start;
  bool today;
  std::uint64_t hangups;
  // An offset in the whole log, not a count from start, and it includes the CRs that matching
  // drops. Scanning "Today, CR, LF, Hung Up, CR, LF, xyz" from 7 ends at 19. A Ctrl-Z stops it at
  // the Ctrl-Z's own offset, so the next scan stands before it again.
  std::int64_t end;
};

class LogScan : public ::testing::TestWithParam<log_case> {};

// The hand-made figures are checked against both searches and against the reference too. The
// differential tests further down trust the reference alone, so a mistake in it has to show up
// here.
TEST_P(LogScan, FindsTheMarkAndTheHangUpsAndWhereToResume) {
  const log_case& c = GetParam();
  for (const mark_search search : searches) {
    SCOPED_TRACE(search_name(search));
    const log_scan got = scan(c.log, c.start, {0}, search);
    EXPECT_EQ(got.today, c.today);
    EXPECT_EQ(got.hangups, c.hangups);
    EXPECT_EQ(got.end, c.end);
    EXPECT_FALSE(got.read_error);
  }
  // The reference scanner agrees, so these cases and it say the same.
  const testing::reference_result ref = reference_scan(c.log, c.start);
  EXPECT_EQ(ref.today, c.today);
  EXPECT_EQ(ref.hangups, c.hangups);
  EXPECT_EQ(ref.end, c.end);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Logs, LogScan,
    ::testing::Values(
        log_case{"no new data", "", 0, false, 0, 0},
        log_case{"a logon and a hang-up", "x Today 3\r\n Hung Up\r\n", 0, true, 1, 21},
        log_case{"two hang-ups", "Today\r\nHung Up\r\nHung Up\r\n", 0, true, 2, 25},
        log_case{"a hang-up before the mark is not counted", "Hung Up\r\nToday\r\n", 0, true, 0, 16},
        log_case{"lower case is no mark", "today\r\n", 0, false, 0, 7},
        log_case{"upper case is no mark", "TODAY\r\n", 0, false, 0, 7},
        log_case{"a T one before hides the mark", "TToday", 0, false, 0, 6},
        log_case{"a T two before hides the mark", "T Today", 0, false, 0, 7},
        log_case{"a T five before hides the mark", "TaaaaToday", 0, false, 0, 10},
        log_case{"a T six before does not", "TaaaaaToday", 0, true, 0, 11},
        log_case{"an H one before hides the hang-up", "Today xHHung Up", 0, true, 0, 15},
        log_case{"an H seven before hides the hang-up", "Today xHaaaaaaHung Up", 0, true, 0, 21},
        log_case{"an H eight before does not", "Today xHaaaaaaaHung Up", 0, true, 1, 22},
        log_case{"the character after the mark is skipped", "TodayHung Up", 0, true, 0, 12},
        log_case{"a blank after the mark is skipped", "Today Hung Up", 0, true, 1, 13},
        log_case{"the mark as the last five characters", "abcToday", 0, true, 0, 8},
        log_case{"a hang-up as the last seven characters", "Today  Hung Up", 0, true, 1, 14},
        log_case{"half a hang-up at the end", "Today  Hung U", 0, true, 0, 13},
        log_case{"half a mark at the end", "Tod", 0, false, 0, 3},
        log_case{"a CR inside a window is dropped", "Today  Hung\r Up", 0, true, 1, 15},
        log_case{"an LF inside a window remains", "Today  Hung\r\n Up", 0, true, 0, 16},
        log_case{"a CR inside the mark is dropped", "To\rday", 0, true, 0, 6},
        log_case{"offsets count the CRs", "abc\r\nabc\r\nabc\r\n", 0, false, 0, 15},
        log_case{"a Ctrl-Z ends the data", "Today\x1a Hung Up", 0, true, 0, 5},
        log_case{"nothing after a Ctrl-Z is seen", "abc\x1aToday", 0, false, 0, 3},
        log_case{"a resume position at a Ctrl-Z stays there", "abc\x1aToday", 3, false, 0, 3},
        log_case{"the scan starts at the resume position", "Today\r\nHung Up\r\nxyz", 7, false, 0, 19},
        log_case{"a later part of the log", "Today\r\nHung Up\r\nToday Hung Up", 16, true, 1, 29},
        log_case{"a resume position at the end", "Today Hung Up", 13, false, 0, 13},
        log_case{"a resume position past the end stays", "Today Hung Up", 100, false, 0, 100},
        log_case{"a later mark changes nothing", "Today x Today Hung Up", 0, true, 1, 21},
        log_case{"byte 0xFF is an ordinary character", "\xFFToday \xFFHung Up", 0, true, 1, 15},
        log_case{"NUL is an ordinary character", "\0Today \0Hung Up"s, 0, true, 1, 15},
        log_case{"bytes above 127", "\xC4\xB0Today\xDB Hung Up", 0, true, 1, 16},
        log_case{"a CR after the first letter of the mark", "T\roday", 0, true, 0, 6},
        log_case{"a CR after the first letter of a hang-up", "Today H\rung Up", 0, true, 1, 14},
        log_case{"a CR before the character after the mark", "Today\rHung Up", 0, true, 0, 13},
        log_case{"a CR before the character after a hang-up", "Today Hung Up\rxHung Up", 0, true, 2, 22},
        log_case{"a Ctrl-Z after a first letter and a CR", "T\r\x1aoday", 0, false, 0, 2},
        log_case{"a Ctrl-Z inside a hang-up", "Today H\x1aung Up", 0, true, 0, 7},
        log_case{"CRs do not count as characters before the mark", "T\r\r\r\rToday", 0, false, 0, 10},
        log_case{"a T five characters and four CRs before hides the mark", "Taaa\r\r\r\raToday", 0, false, 0, 14},
        log_case{"a T six characters and four CRs before does not", "Taaaa\r\r\r\raToday", 0, true, 0, 15},
        log_case{"six Ts before the mark hide it", "TTTTTToday", 0, false, 0, 10},
        log_case{"seven Ts before the mark do not", "TTTTTTToday", 0, true, 0, 11},
        log_case{"eight Hs before a hang-up hide it", "Today HHHHHHHHung Up", 0, true, 0, 20},
        log_case{"nine Hs before a hang-up do not", "Today HHHHHHHHHung Up", 0, true, 1, 21}),
    testing::case_name());
// clang-format on

static_assert(testing::longest_mark_line == static_cast<std::int64_t>(longest_mark_line));

// One log and the text expected between the start of the line, or of the scan if that is later,
// and the first mark that counts. CRs are taken out of that text.
struct line_case {
  const char* what;
  std::string log;
  std::int64_t start;
  // An empty string and no value mean different things: empty when the mark opens its line, none
  // when there is no mark or the line is too long. The limit is 128 bytes through the end of the
  // mark, CRs included. So 123 letters and "Today" are kept, while 62 letters, 62 CRs and "Today"
  // make 129 and are not.
  std::optional<std::string> mark_line;
};

class MarkLine : public ::testing::TestWithParam<line_case> {};

TEST_P(MarkLine, IsTheLineInFrontOfTheMark) {
  const line_case& c = GetParam();
  for (const mark_search search : searches) {
    // Pieces of one byte, and of three and one in turn, split both the line and the mark between
    // reads, so the text has to be carried from one read to the next.
    for (const std::vector<std::size_t>& chunks : {std::vector<std::size_t>{0}, {1}, {3, 1}}) {
      EXPECT_EQ(scan(c.log, c.start, chunks, search).mark_line, c.mark_line)
          << search_name(search) << " search, first chunk " << chunks[0];
    }
  }
  EXPECT_EQ(reference_scan(c.log, c.start).mark_line, c.mark_line);
}

// The literal is broken up because a hex escape takes in every hex digit after it: without the
// breaks the digits of 1043 and the "Da" of the name would become part of the escapes. The s
// suffix is needed for the NUL in the middle, at which a plain C string would end.
const std::string caller_line =
    "\x03\x03"
    "1043\x03\x04 -- \x03\x00"
    "Dark Rider #17\x03\x04 -- \x03\x03"s;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Logs, MarkLine,
    ::testing::Values(
        line_case{"Telegard's caller line", "\r\n" + caller_line + "Today 1\r\n   Read mail\r\n", 0, caller_line},
        line_case{"after a logon line", "\r\n\x03\x03Logon \x03\x05[3:00 pm  Tue Dec 22, 2026]\x03\x04 (Keyboard)\r\n" +
                  caller_line + "Today 1\r\n", 0, caller_line},
        line_case{"no mark", "\r\nHung Up\r\n", 0, std::nullopt},
        line_case{"the mark at the line's start", "abc\r\nToday", 0, ""},
        line_case{"the mark at the log's start", "Today", 0, ""},
        line_case{"from where the scan starts", "1043 -- X #1 -- Today", 8, "X #1 -- "},
        line_case{"CRs in the line are dropped", "a\rb\r\rc Today", 0, "abc "},
        line_case{"a CR inside the mark is dropped", "ab To\rday", 0, "ab "},
        line_case{"the first mark's line", "x Today\r\ny Today", 0, "x "},
        line_case{"a hidden mark is not the mark", "T Today\r\nab Today", 0, "ab "},
        line_case{"a line feed inside a failed window", "T\nToday\r\nzz Today", 0, "zz "},
        line_case{"128 bytes up to the mark's end", std::string(123, 'a') + "Today", 0, std::string(123, 'a')},
        line_case{"129 bytes up to the mark's end", std::string(124, 'a') + "Today", 0, std::nullopt},
        line_case{"128 bytes after a line feed", "\n" + std::string(123, 'a') + "Today", 0, std::string(123, 'a')},
        line_case{"129 bytes after a line feed", "\n" + std::string(124, 'a') + "Today", 0, std::nullopt},
        line_case{"CRs count as bytes", std::string(62, 'a') + std::string(62, '\r') + "Today", 0, std::nullopt},
        line_case{"a long line started before the scan", std::string(1000, 'a') + "Today", 900, std::string(100, 'a')},
        line_case{"a line of a megabyte", std::string(1 << 20, 'a') + "Today", 0, std::nullopt},
        line_case{"a line of a megabyte, then a caller line", std::string(1 << 20, 'a') + "\r\n" + caller_line + "Today 1",
                  0, caller_line}),
    testing::case_name());
// clang-format on

// The mark's line wherever a block boundary breaks it, short lines and
// lines of the longest kept length, in blocks of many sizes.
TEST(MarkLineDifferential, LinesAcrossTheBlockBoundary) {
  const std::size_t boundary = sysoplog_block_size;
  // Three kinds of line: a real caller line, one of 123 letters that reaches the 128-byte limit
  // exactly with its mark, and one with CRs whose leading T opens a window that fails.
  for (const std::string& line : {caller_line, std::string(123, 'L'), "To\r\r\r" + std::string(40, 'x')}) {
    // The shift is the number of the line's bytes that lie before the boundary. At 0 the line
    // begins on the boundary, at line.size() the mark does, and the last value puts the boundary
    // behind the mark and the character following it.
    for (std::size_t shift = 0; shift <= line.size() + 6; ++shift) {
      // Two bytes fewer, to make room for the CR and LF added next, so the line itself begins at
      // exactly boundary - shift.
      std::string log(boundary - shift - 2, '.');
      log += "\r\n" + line + "Today 1\r\n Hung Up\r\n";
      const testing::reference_result want = reference_scan(log, 0);
      std::string without_crs = line;
      without_crs.erase(std::remove(without_crs.begin(), without_crs.end(), '\r'), without_crs.end());
      // Checks the reference first: if it kept no line here, the scanner could agree with it
      // without either having carried a line over the boundary.
      ASSERT_EQ(want.mark_line, without_crs);
      for (const mark_search search : searches) {
        // The later lists end a piece one byte short of the boundary, or follow a long piece with
        // small ones, so that the breaks between reads do not coincide with the boundary alone.
        for (const std::vector<std::size_t>& chunks :
             {std::vector<std::size_t>{0}, {boundary - 1}, {boundary - 100, 1}, {boundary - 7, 9}}) {
          EXPECT_EQ(as_reference(scan(log, 0, chunks, search)), want)
              << "shift " << shift << ", first chunk " << chunks[0] << ", " << search_name(search) << " search";
        }
      }
    }
  }
}

// A saved position and the present size of the log, with the place where the scan must begin.
struct start_case {
  const char* what;
  std::int64_t loc, size;
  scan_start start;
};

class ScanStart : public ::testing::TestWithParam<start_case> {};

// A position equal to the size is a log with nothing new, not a new log; only a larger one means
// the log was started again, as 1924 against a size of 225. A negative position also gives 0, but
// without the sign of a new log.
TEST_P(ScanStart, IsThePositionUnlessTheLogIsShorter) {
  const start_case& c = GetParam();
  const scan_start got = where_to_start(c.loc, c.size);
  EXPECT_EQ(got.at, c.start.at);
  EXPECT_EQ(got.log_started_anew, c.start.log_started_anew);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Positions, ScanStart,
    ::testing::Values(
        start_case{"the start", 0, 100, {0, false}},
        start_case{"inside the log", 40, 100, {40, false}},
        start_case{"at the end", 100, 100, {100, false}},
        start_case{"past the end: a new log", 1924, 225, {0, true}},
        start_case{"an empty new log", 1924, 0, {0, true}},
        start_case{"a negative position", -5, 100, {0, false}}),
    testing::case_name());
// clang-format on

// Logs made of the pieces that matter to the scan, in any order.
std::string generated_log(std::mt19937& random) {
  // clang-format off
  static const std::vector<std::string> pieces = {"T",
                                                  "Today",
                                                  "TToday",
                                                  "H",
                                                  "Hung Up",
                                                  "HHung Up",
                                                  "Hung",
                                                  " Up",
                                                  "\r",
                                                  "\n",
                                                  "\r\n",
                                                  "\x1a",
                                                  " ",
                                                  "a",
                                                  "Tod",
                                                  "Hung U",
                                                  "\xFF",
                                                  "\0"s,
                                                  "ay",
                                                  "To",
                                                  "ung Up",
                                                  "oday",
                                                  "Today\r\n",
                                                  "\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n",
                                                  "   Read mail\r\n"};
  // clang-format on
  std::string log;
  // Between 0 and 39 pieces, so the empty log comes up as well.
  const std::size_t count = random() % 40;
  for (std::size_t i = 0; i < count; ++i) {
    // About one piece in eight is a single byte of any value, which brings in bytes that the fixed
    // list lacks. The list itself holds whole marks, halves of marks and rests of marks, so that
    // chance joins them into true and false ones.
    if (random() % 8 == 0) {
      log += static_cast<char>(random() % 256);
    } else {
      log += pieces[random() % pieces.size()];
    }
  }
  return log;
}

// The seed is fixed and the engine's output is laid down by the C++ standard, so the number in a
// failure message leads back to the same log on a later run.
TEST(LogScanDifferential, MatchesTheReferenceScannerOnGeneratedLogsInAnyBlocks) {
  std::mt19937 random(20261222);
  const std::vector<std::vector<std::size_t>> chunkings = {{0}, {1}, {2}, {3, 1, 7}, {5}, {13, 2}};
  for (int i = 0; i < 20000; ++i) {
    const std::string log = generated_log(random);
    const auto length = static_cast<std::int64_t>(log.size());
    // Runs from 0 to three past the end, so resuming at the end and beyond it are both tried, and
    // an empty log still has a divisor of 4.
    const std::int64_t start = static_cast<std::int64_t>(random() % static_cast<unsigned>(length + 4));
    const testing::reference_result want = reference_scan(log, start);
    for (const mark_search search : searches) {
      for (const auto& chunks : chunkings) {
        const log_scan got = scan(log, start, chunks, search);
        // Asserting stops at the first mismatch; a broken scanner would otherwise report thousands
        // of logs.
        ASSERT_EQ(as_reference(got), want) << "log #" << i << " from " << start << ", first chunk " << chunks[0] << ", "
                                           << search_name(search) << " search";
      }
    }
  }
}

// Logs thick with the letters of both marks, CRs and now and then a Ctrl-Z,
// long enough for several turns of the vector search: windows that fail and
// cover the next place a mark could start, marks with CRs inside, first
// letters at every place of a vector.
std::string dense_log(std::mt19937& random, std::size_t most) {
  static const std::vector<std::string> pieces = {
      "T",       "H",         "o",       "u",         "To",      "Hu",        "Today",   "Hung Up", "\r",
      "\r\n",    " ",         "d",       "ay",        "ng",      " Up",       "TH",      "HT",      "THE HIGH THANE",
      "To\rday", "Hung\r Up", "T\roday", "H\rung Up", "TTToday", "HHHung Up", "........"};
  std::string log;
  // The target is below most, which must therefore not be 0. The finished log can be a little
  // longer than the target, because the last piece is added whole.
  const std::size_t wanted = random() % most;
  while (log.size() < wanted) {
    // One draw picks among three kinds: 1 in 400 is a Ctrl-Z, 39 in 400 are a byte of any value,
    // and the rest come from the list. A Ctrl-Z must be rare because nothing behind it is scanned.
    // The byte of any value can turn out to be one too.
    const auto pick = random() % 400;
    if (pick == 0) {
      log += '\x1a';
    } else if (pick < 40) {
      log += static_cast<char>(random() % 256);
    } else {
      log += pieces[random() % pieces.size()];
    }
  }
  return log;
}

TEST(LogScanDifferential, MatchesTheReferenceScannerOnLogsDenseWithMarkLetters) {
  std::mt19937 random(20261223);
  const std::vector<std::vector<std::size_t>> chunkings = {{0}, {1}, {7}, {64, 3}, {17, 100, 1}};
  for (int i = 0; i < 6000; ++i) {
    const std::string log = dense_log(random, 400);
    const auto length = static_cast<std::int64_t>(log.size());
    // Three logs in four are scanned from the beginning, so that most runs cover the full length;
    // the others start anywhere up to and including the end.
    const std::int64_t start =
        random() % 4 == 0 ? static_cast<std::int64_t>(random() % static_cast<unsigned>(length + 1)) : 0;
    const testing::reference_result want = reference_scan(log, start);
    for (const mark_search search : searches) {
      for (const auto& chunks : chunkings) {
        const log_scan got = scan(log, start, chunks, search);
        ASSERT_EQ(as_reference(got), want) << "log #" << i << " from " << start << ", first chunk " << chunks[0] << ", "
                                           << search_name(search) << " search";
      }
    }
  }
}

// Each text with its first letter at every place of the first vectors and
// turns of the search, after plain text and after text that opens windows;
// the search starts over after every mark, so a second copy falls elsewhere.
TEST(LogScanDifferential, MarksAtEveryPlaceOfAVector) {
  const std::vector<std::string> texts = {"Today",     "Tod\ray",       "T\roday",  "TToday",
                                          "T\r\x1a",   "Today Hung Up", "Hung Up",  "Hu\rng Up",
                                          "H\rung Up", "H\r\r\rung Up", "HHung Up", "H\x1a"};
  // The fillers differ in what they leave behind: nothing, line ends, a T or an H that opens a
  // window reaching into the text, or a real mark, after which the scan looks for hang-ups.
  const std::vector<std::string> fillers = {".", "ab\r\n", "xTx", "HxT\r", "Today"};
  for (const std::string& filler : fillers) {
    for (const std::string& text : texts) {
      for (std::size_t place = 0; place < 150; ++place) {
        // A hang-up is looked for from the character after "Today " on.
        std::string log;
        while (log.size() < place) log += filler;
        // Repeating the filler overshoots, so it is cut to the exact length: for place 4, "xTx"
        // gives "xTxx". The cut may also leave a filler broken off in the middle, such as a CR
        // without its LF.
        log.resize(place);
        // Texts that begin with H get a mark in front, as hang-ups are counted only after one;
        // this moves their first copy six bytes on. The 0 to 18 dots before the third copy change
        // with place, so the distance between copies varies as well.
        log = (text[0] == 'H' ? "Today " : "") + log + text + " " + text + std::string(place % 19, '.') + text;
        const testing::reference_result want = reference_scan(log, 0);
        for (const mark_search search : searches) {
          EXPECT_EQ(as_reference(scan(log, 0, {0}, search)), want)
              << "text " << testing::identifier(text) << " at " << place << " after " << testing::identifier(filler)
              << ", " << search_name(search) << " search";
        }
      }
    }
  }
}

// Windows that straddle the scanner's own block boundary, one shift at a
// time, read as a real file reads: whole blocks.
TEST(LogScanDifferential, WindowsAcrossTheBlockBoundary) {
  const std::size_t boundary = sysoplog_block_size;
  // The shift is how many bytes of the text come before the boundary. At 3, "Today" is split into
  // "Tod" and "ay"; at 7, "Hung Up" ends exactly on the boundary; at 8, one more character fits in
  // front.
  for (std::size_t shift = 0; shift <= 8; ++shift) {
    for (const std::string& text : {"Today"s, "Hung Up"s, "\r"s, "\x1a"s}) {
      // This adds up to one full block: 40 bytes fewer of dots, then 7 for the mark and its
      // blanks, then 33 dots. The cut on the next line takes at most 8 of those last dots, so the
      // mark stays whole and hang-ups are being counted when the boundary comes.
      std::string log = std::string(boundary - 40, '.') + "Today  " + std::string(33, '.');
      log.resize(boundary - shift, '.');
      log += text + " Hung Up " + text + std::string(shift, 'x');
      const testing::reference_result want = reference_scan(log, 0);
      for (const mark_search search : searches) {
        const log_scan got = scan(log, 0, {0}, search);
        EXPECT_EQ(as_reference(got), want)
            << "shift " << shift << " text " << text.size() << ", " << search_name(search) << " search";
      }
    }
  }
}

// The same with CRs inside the marks, windows that fail across the boundary
// and cover a mark after it, and the mark being looked for, "Today" or
// "Hung Up", at the boundary.
TEST(LogScanDifferential, MarksWithCRsAndFailedWindowsAcrossTheBlockBoundary) {
  const std::size_t boundary = sysoplog_block_size;
  const std::vector<std::string> texts = {"Tod\ray",    "T\roday",     "Today\r",         "TToday",
                                          "TTTTTToday", "T\r\r\roday", "Hung\r Up",       "H\rung Up",
                                          "Hung Up\r",  "HHung Up",    "HHHHHHHHHung Up", "H\x1a"};
  // Decides what the scanner is looking for as it reaches the boundary: without a mark at the
  // front it still wants "Today", with one it wants "Hung Up". Each text is tried in both states,
  // also where its letters belong to the other mark.
  for (const bool after_the_mark : {false, true}) {
    for (std::size_t shift = 0; shift <= 16; ++shift) {
      for (const std::string& text : texts) {
        std::string log = after_the_mark ? "Today " : "";
        // Fills up with dots to exactly boundary - shift, whichever beginning was chosen. With
        // shift 5, "TToday" then has its y alone behind the boundary.
        log.resize(boundary - shift, '.');
        log += text + " Hung Up " + text + std::string(shift, 'x');
        const testing::reference_result want = reference_scan(log, 0);
        for (const mark_search search : searches) {
          for (const std::vector<std::size_t>& chunks :
               {std::vector<std::size_t>{0}, {boundary - 1}, {boundary - 7, 9}}) {
            EXPECT_EQ(as_reference(scan(log, 0, chunks, search)), want)
                << "shift " << shift << " text " << testing::identifier(text) << (after_the_mark ? " after" : " before")
                << " the mark, first chunk " << chunks[0] << ", " << search_name(search) << " search";
          }
        }
      }
    }
  }
}

TEST(LogScanDifferential, ALogOfManyBlocks) {
  std::string log;
  std::uint64_t calls = 0;
  // The odd 123 bytes make the log run past the fifth block, so the last block is only partly
  // filled.
  while (log.size() < 5 * sysoplog_block_size + 123) {
    log +=
        "\x03\x03"
        "1042\x03\x04 -- \x03\x00Caller\x03\x04 -- \x03\x03Today 1\r\n   Read mail\r\n"s;
    // The count goes up before it is tested, so the hang-up follows every fifth call. The very
    // first call already holds a mark, hence each of these lines counts and the total is calls /
    // 5: 12 calls would give 2.
    if (++calls % 5 == 0) log += "\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n";
  }
  for (const mark_search search : searches) {
    SCOPED_TRACE(search_name(search));
    const log_scan got = scan(log, 0, {0}, search);
    EXPECT_EQ(as_reference(got), reference_scan(log, 0));
    // These two figures are known from how the log was built, so they hold the scanner to the
    // right answer even if the reference were to make the same mistake.
    EXPECT_EQ(got.hangups, calls / 5);
    EXPECT_EQ(got.end, static_cast<std::int64_t>(log.size()));
  }
}

// Many blocks of dense text in blocks of many sizes, so that windows open
// at every kind of block end.
TEST(LogScanDifferential, ADenseLogOfManyBlocks) {
  std::mt19937 random(20261224);
  for (int i = 0; i < 3; ++i) {
    std::string log;
    while (log.size() < 3 * sysoplog_block_size) {
      std::string part = dense_log(random, 400);
      // Any Ctrl-Z would end the scan there and leave the blocks behind it untested, so all are
      // taken out, those that came as random bytes included.
      part.erase(std::remove(part.begin(), part.end(), '\x1a'), part.end());
      log += part;
    }
    // The third log gets a single Ctrl-Z 1000 bytes before its end, which lets the scan pass
    // through the earlier blocks and then has to stop it inside a later one.
    if (i == 2) log.insert(log.size() - 1000, "\x1a");
    const testing::reference_result want = reference_scan(log, 0);
    for (const mark_search search : searches) {
      for (const std::vector<std::size_t>& chunks :
           {std::vector<std::size_t>{0}, {1000, 7, 1}, {sysoplog_block_size - 3}, {64, 65, 63}}) {
        EXPECT_EQ(as_reference(scan(log, 0, chunks, search)), want)
            << "log #" << i << ", first chunk " << chunks[0] << ", " << search_name(search) << " search";
      }
    }
  }
}

// A failed read ends the scan like the end of the data; the next run
// resumes at the first byte that could not be read.
TEST(LogScanReadError, EndsTheScanWhereReadingFailed) {
  const std::string log = "Today\r\nHung Up\r\nHung Up\r\nHung Up\r\n";
  for (const mark_search search : searches) {
    // Tries a failure after each byte count from none to one short of the whole, so it falls
    // inside marks, between CR and LF, and before the first byte.
    for (std::int64_t fail_after = 0; fail_after < static_cast<std::int64_t>(log.size()); ++fail_after) {
      memory_log source(log, 0, {3}, fail_after);
      const log_scan got = scan_sysoplog(source, 0, search);
      // A failed read must give what a log cut off at that byte gives. After 20 bytes the log
      // reads up to the second "Hung", so the result is a mark, one hang-up and an end of 20.
      const testing::reference_result want = reference_scan(log.substr(0, static_cast<std::size_t>(fail_after)), 0);
      EXPECT_TRUE(got.read_error);
      EXPECT_EQ(as_reference(got), want) << fail_after << ", " << search_name(search) << " search";
    }
  }
}

// The source delivers six bytes, "Today" and the Ctrl-Z, and fails on any read after them. The
// data was already complete by then, so no error may be reported and the end is 5, where the
// Ctrl-Z stands. The literal is split because the b of "broken" would otherwise be read as part of
// the hex escape.
TEST(LogScanReadError, IsNoErrorWhenACtrlZEndedTheDataFirst) {
  for (const mark_search search : searches) {
    memory_log source(
        "Today\x1a"
        "broken",
        0, {0}, 6);
    const log_scan got = scan_sysoplog(source, 0, search);
    EXPECT_FALSE(got.read_error) << search_name(search);
    EXPECT_EQ(got.end, 5) << search_name(search);
  }
}

// A place told by its own bytes, its anchor the 8 from `anchor_at`.
class exact_place final : public place_test {
 public:
  // The base class is set up before bytes_, so its size, checksum and the first four anchor bytes
  // are taken from the argument before it is moved from. The caller must leave room for the whole
  // anchor: anchor_at + 8 may not exceed the number of bytes.
  exact_place(std::string bytes, std::size_t anchor_at)
      : place_test(bytes.size(), quendrix::tally::crc32_of(bytes), anchor_at,
                   {static_cast<std::uint8_t>(bytes[anchor_at]), static_cast<std::uint8_t>(bytes[anchor_at + 1]),
                    static_cast<std::uint8_t>(bytes[anchor_at + 2]), static_cast<std::uint8_t>(bytes[anchor_at + 3])}),
        bytes_(std::move(bytes)) {}
  // The pointer is to the anchor's first byte, not to the start of the place, and eight bytes must
  // be readable there.
  [[nodiscard]] bool is_anchor(const std::uint8_t* anchor) const override {
    return std::memcmp(bytes_.data() + anchor_at, anchor, 8) == 0;
  }
  // Compares the whole place byte by byte, so the pointer must have that many readable bytes
  // behind it. Nothing but an exact copy passes.
  [[nodiscard]] bool is_place(const std::uint8_t* start) const override {
    return std::memcmp(bytes_.data(), start, bytes_.size()) == 0;
  }

 private:
  std::string bytes_;
};

// Takes no start, because this kind of scan always reads from the log's beginning and finds out
// for itself where the figures begin.
log_scan scan_finding(const std::string& log, const place_test& place, std::vector<std::size_t> chunks = {0},
                      mark_search search = mark_search::vector) {
  memory_log source(log, 0, std::move(chunks));
  return scan_sysoplog_finding(source, place, search);
}

// What a scan that looks for the place must give: the reference scan from
// where the place's last copy in the data ends, or from the log's start.
void expect_found_as_reference(const std::string& log, const std::string& place, std::size_t anchor_at,
                               const std::string& what) {
  const std::optional<std::int64_t> end = testing::reference_place_end(log, place);
  // Without a copy of the place the whole log counts. With one, the reference starts fresh behind
  // it, so marks and hang-ups before that point must leave no trace in the figures.
  const testing::reference_result want = reference_scan(log, end.value_or(0));
  const exact_place p(place, anchor_at);
  for (const mark_search search : searches) {
    // Single bytes and other small pieces spread a place over many reads, so it must be recognised
    // although no one read contains it.
    for (const std::vector<std::size_t>& chunks : {std::vector<std::size_t>{0}, {1}, {3, 1, 7}, {100, 257}}) {
      const log_scan got = scan_finding(log, p, chunks, search);
      const std::string where = what + ", first chunk " + std::to_string(chunks[0]) + ", " + search_name(search);
      EXPECT_EQ(got.place_end, end) << where;
      EXPECT_EQ(as_reference(got), want) << where;
      EXPECT_FALSE(got.read_error) << where;
    }
  }
}

// Split and suffixed for the same reasons as caller_line. It is 45 bytes long and hung_up is 29,
// which is where the expected ends of 45, 74 and 148 come from.
const std::string caller_line_1042 =
    "\x03\x03"
    "1042\x03\x04 -- \x03\x00"
    "Dark Rider #17\x03\x04 -- \x03\x03Today 1\r\n"s;
const std::string caller_line_1043 =
    "\x03\x03"
    "1043\x03\x04 -- \x03\x00"
    "Amiga Annie #42\x03\x04 -- \x03\x03Today 1\r\n"s;
const std::string hung_up = "\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n";

// A log, a place to look for and the figures that should follow it. Hang-ups behind the place
// still need a mark behind it too: in the case with two copies, the extra hang-up after the second
// is not counted.
struct place_case {
  const char* what;
  std::string log;
  std::string place;
  std::size_t anchor_at;
  std::optional<std::int64_t> end;  // where the place ends, as the test's author counted it
  bool today;
  std::uint64_t hangups;
};

class PlaceSearch : public ::testing::TestWithParam<place_case> {};

TEST_P(PlaceSearch, TheFiguresStartWhereTheLastPlaceFoundEnds) {
  const place_case& c = GetParam();
  const exact_place place(c.place, c.anchor_at);
  for (const mark_search search : searches) {
    SCOPED_TRACE(search_name(search));
    const log_scan got = scan_finding(c.log, place, {0}, search);
    EXPECT_EQ(got.place_end, c.end);
    EXPECT_EQ(got.today, c.today);
    EXPECT_EQ(got.hangups, c.hangups);
    // The place moves only where the figures begin. The scan runs on to the Ctrl-Z or the end of
    // the log whether the place was found or not.
    EXPECT_EQ(got.end,
              static_cast<std::int64_t>(c.log.find('\x1a') == std::string::npos ? c.log.size() : c.log.find('\x1a')));
  }
  expect_found_as_reference(c.log, c.place, c.anchor_at, c.what);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Logs, PlaceSearch,
    ::testing::Values(
        // The log cut to its last lines: the old caller's hang-up lies before
        // the place, the new caller after it.
        place_case{"a log cut to its last lines", caller_line_1042 + hung_up + caller_line_1043 + "   Read mail\r\n",
                   caller_line_1042 + hung_up, 3, 74, true, 0},
        place_case{"the place at the log's end: nothing new", caller_line_1042 + hung_up, caller_line_1042 + hung_up, 3,
                   74, false, 0},
        place_case{"not in the log: the whole log counts", caller_line_1043 + hung_up, caller_line_1042, 3,
                   std::nullopt, true, 1},
        place_case{"twice: the last copy", caller_line_1042 + hung_up + caller_line_1042 + hung_up + hung_up,
                   caller_line_1042 + hung_up, 3, 148, false, 0},
        place_case{"a Ctrl-Z before it ends the data first", caller_line_1043 + "\x1a" + caller_line_1042,
                   caller_line_1042, 3, std::nullopt, true, 0},
        place_case{"a Ctrl-Z after it", caller_line_1042 + "Today\x1a" + "Hung Up", caller_line_1042, 3, 45, true, 0},
        place_case{"its anchor's two bytes everywhere", std::string(300, 'a') + "aaaaaaab" + hung_up,
                   std::string(40, 'a') + "aaaaaaab", 40, 308, false, 0}),
    testing::case_name());
// clang-format on

// Logs of many blocks, with places across the blocks' boundaries and copies
// of them everywhere, in blocks of many sizes.
TEST(PlaceSearchDifferential, MatchesTheReferenceOnLogsOfManyBlocks) {
  std::mt19937 random(20261226);
  std::string log;
  // Numbering the calls makes each caller line different, so a place long enough to include a
  // number has few chance copies, while a short one may occur in call after call.
  for (std::uint64_t call = 0; log.size() < 3 * sysoplog_block_size; ++call) {
    log += "\x03\x03" + std::to_string(5000 + call) + "\x03\x04 -- \x03\x00"s +
           "Caller\x03\x04 -- \x03\x03Today 1\r\n" + "   Read mail\r\n" + (call % 5 == 0 ? hung_up : "");
  }
  for (int i = 0; i < 24; ++i) {
    // Gives sizes from 8, the length of an anchor, up to and including longest_place.
    const std::size_t size = 8 + random() % (longest_place - 7);
    const std::size_t end = size + random() % (log.size() - size);
    std::string changed = log;
    // Now and then a copy of the place further on, or the place damaged.
    std::string place = log.substr(end - size, size);
    // One place in four gets a second copy within the last thousand bytes, which should then win
    // over the one it was cut from.
    if (i % 4 == 1) changed.insert(changed.size() - random() % 1000, place);
    // Another in four has one bit changed, so the text it was cut from no longer matches. If the
    // damage lies outside the anchor, the anchor still matches and the full comparison has to turn
    // the place down. Whether it occurs elsewhere is left to the reference.
    if (i % 4 == 2) place[random() % size] ^= 1;
    // At most size - 8, so that the anchor ends within the place.
    const std::size_t anchor_at = random() % (size - 7);
    expect_found_as_reference(changed, place, anchor_at, "place #" + std::to_string(i));
  }
}

// The place told by its bytes, counting how many of the log's bytes the
// search asks it to look at: 8 for each anchor, the place's size for each
// place.
class counting_place final : public place_test {
 public:
  // Leaves the comparing to an exact_place and only counts, so both kinds accept the same bytes.
  // The argument is not moved from, as the base class and the member each need it.
  counting_place(const std::string& bytes, std::size_t anchor_at)
      : place_test(bytes.size(), quendrix::tally::crc32_of(bytes), anchor_at,
                   {static_cast<std::uint8_t>(bytes[anchor_at]), static_cast<std::uint8_t>(bytes[anchor_at + 1]),
                    static_cast<std::uint8_t>(bytes[anchor_at + 2]), static_cast<std::uint8_t>(bytes[anchor_at + 3])}),
        exact_(bytes, anchor_at) {}
  [[nodiscard]] bool is_anchor(const std::uint8_t* anchor) const override {
    looked_at += 8;
    return exact_.is_anchor(anchor);
  }
  [[nodiscard]] bool is_place(const std::uint8_t* start) const override {
    looked_at += size;
    return exact_.is_place(start);
  }
  // Mutable because the two functions that add to it are const in the base class. It covers only
  // bytes examined through those functions, not the scanner's own pass over the log.
  mutable std::uint64_t looked_at = 0;

 private:
  exact_place exact_;
};

struct costly_case {
  const char* what;
  std::string log;
  std::string place;
  std::size_t anchor_at;
  std::optional<std::int64_t> end;
};

// GoogleTest finds this through the type's namespace, so it has to stay beside costly_case. A case
// is then shown by its description and not as the raw bytes of the struct.
void PrintTo(const costly_case& c, std::ostream* os) { *os << c.what; }

class PlaceSearchCost : public ::testing::TestWithParam<costly_case> {};

// A log written to make the search slow, its place's anchor standing at
// nearly every byte: the search still looks at no more bytes than the log
// holds, as the scan does, rather than at the place's 256 at each of them.
TEST_P(PlaceSearchCost, LooksAtNoMoreBytesThanTheLogHolds) {
  const costly_case& c = GetParam();
  for (const mark_search search : searches) {
    SCOPED_TRACE(search_name(search));
    // Made anew for each search so that the count begins at zero; a shared one would add the two
    // searches together against a limit meant for one.
    const counting_place place(c.place, c.anchor_at);
    const log_scan got = scan_finding(c.log, place, {0}, search);
    EXPECT_EQ(got.place_end, c.end);
    // The limit is tight. For a log of 1,048,576 bytes it allows 131,072 anchor checks of 8 bytes
    // and nothing else, so even asking about the anchor at every byte would go over it. Comparing
    // a place of 256 bytes at each would come to about 268 million.
    EXPECT_LE(place.looked_at, c.log.size());
  }
}

const std::string one_mib_of_zeros(1 << 20, '0');

// In the first case copies overlap all through the log and the last ends with it, so the expected
// end is the log's size. In the other two the place begins with a Y that the log does not contain,
// and its anchor begins right after that Y, so anchors match while no place ever does.
INSTANTIATE_TEST_SUITE_P(Logs, PlaceSearchCost,
                         ::testing::Values(
                             // The place is there at every byte: the last copy is the one.
                             costly_case{"one byte over and over, the place too", one_mib_of_zeros,
                                         std::string(longest_place, '0'), 0,
                                         static_cast<std::int64_t>(one_mib_of_zeros.size())},
                             // Its anchor is there at every byte, the place nowhere.
                             costly_case{"one byte over and over, the place all but its first", one_mib_of_zeros,
                                         "Y" + std::string(longest_place - 1, '0'), 1, std::nullopt},
                             costly_case{"two bytes over and over, the place all but its first",
                                         [] {
                                           // Two alternating bytes let the anchor match at every
                                           // second position, so a search that copes only with
                                           // runs of one byte would not pass.
                                           std::string log;
                                           while (log.size() < (1 << 20)) log += "01";
                                           return log;
                                         }(),
                                         [] {
                                           std::string place = "Y";
                                           while (place.size() < longest_place) place += "01";
                                           // The length is odd after every step, starting from the
                                           // single Y, so the loop overshoots an even limit by one
                                           // byte and the last one is cut off.
                                           return place.substr(0, longest_place);
                                         }(),
                                         1, std::nullopt}),
                         testing::case_name());

TEST(PlaceSearchDifferential, MatchesTheReferenceOnGeneratedLogs) {
  std::mt19937 random(20261227);
  for (int i = 0; i < 3000; ++i) {
    // Three logs joined give more room for long places and for repeated copies of short ones.
    std::string log = generated_log(random) + generated_log(random) + generated_log(random);
    // Keeps the arithmetic below valid: with fewer than 8 bytes no anchor fits, and log.size() - 7
    // would be zero or wrap around.
    if (log.size() < 9) continue;
    // From 8 up to the whole log or longest_place, whichever is smaller. For a log of 9 bytes the
    // divisor is 2, which gives sizes 8 and 9.
    const std::size_t size = 8 + random() % std::min<std::size_t>(log.size() - 7, longest_place - 7);
    // The added 1 lets the place end exactly at the log's end, where nothing is left to count.
    const std::size_t end = size + random() % (log.size() - size + 1);
    // The bytes do occur in the log, but that does not mean they must be found: a Ctrl-Z before or
    // inside them ends the data first, and then the whole log counts.
    const std::string place = log.substr(end - size, size);
    expect_found_as_reference(log, place, random() % (size - 7), "log #" + std::to_string(i));
  }
}

}  // namespace
}  // namespace quendrix::telegard
