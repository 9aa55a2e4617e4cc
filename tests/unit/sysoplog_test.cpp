// The SYSOP.LOG scan: the cases it must get right, each also held against
// the character-at-a-time reference scanner, and the block scanner held
// against that reference on many generated logs.
#include "telegard/sysoplog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/reference_scan.h"

namespace quendrix::telegard {
namespace {

using namespace std::string_literals;
using testing::reference_scan;

// The log from `start` on, handed out in pieces whose sizes follow
// `chunks` (cycled; 0 means as much as asked), and failing after
// `fail_after` bytes when that is set.
class memory_log final : public log_source {
 public:
  memory_log(std::string data, std::int64_t start, std::vector<std::size_t> chunks = {0},
             std::int64_t fail_after = -1)
      : data_(std::move(data)), pos_(static_cast<std::size_t>(start)), chunks_(std::move(chunks)),
        fail_after_(fail_after) {}

  std::ptrdiff_t read(std::span<std::uint8_t> buffer) override {
    if (fail_after_ >= 0 && delivered_ >= static_cast<std::size_t>(fail_after_)) return -1;
    if (pos_ >= data_.size()) return 0;
    std::size_t n = std::min(buffer.size(), data_.size() - pos_);
    const std::size_t chunk = chunks_[turn_++ % chunks_.size()];
    if (chunk != 0) n = std::min(n, chunk);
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
  std::size_t delivered_ = 0;
};

log_scan scan(const std::string& log, std::int64_t start, std::vector<std::size_t> chunks = {0}) {
  memory_log source(log, start, std::move(chunks));
  return scan_sysoplog(source, start);
}

struct log_case {
  const char* what;
  std::string log;
  std::int64_t start;
  bool today;
  std::uint64_t hangups;
  std::int64_t end;
};

class LogScan : public ::testing::TestWithParam<log_case> {};

TEST_P(LogScan, FindsTheMarkAndTheHangUpsAndWhereToResume) {
  const log_case& c = GetParam();
  const log_scan got = scan(c.log, c.start);
  EXPECT_EQ(got.today, c.today);
  EXPECT_EQ(got.hangups, c.hangups);
  EXPECT_EQ(got.end, c.end);
  EXPECT_FALSE(got.read_error);
  // The reference scanner agrees, so these cases and it say the same.
  EXPECT_EQ(reference_scan(c.log, c.start), (testing::reference_result{c.today, c.hangups, c.end}));
}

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
        log_case{"bytes above 127", "\xC4\xB0Today\xDB Hung Up", 0, true, 1, 16}),
    testing::case_name());

// Logs made of the pieces that matter to the scan, in any order.
std::string generated_log(std::mt19937& random) {
  static const std::vector<std::string> pieces = {
      "T",     "Today", "TToday", "H",      "Hung Up", "HHung Up", "Hung", " Up", "\r",  "\n",  "\r\n",
      "\x1a",  " ",     "a",      "Tod",    "Hung U",  "\xFF",     "\0"s,  "ay", "To",  "ung Up", "oday",
      "Today\r\n", "\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n", "   Read mail\r\n"};
  std::string log;
  const std::size_t count = random() % 40;
  for (std::size_t i = 0; i < count; ++i) {
    if (random() % 8 == 0) {
      log += static_cast<char>(random() % 256);
    } else {
      log += pieces[random() % pieces.size()];
    }
  }
  return log;
}

TEST(LogScanDifferential, MatchesTheReferenceScannerOnGeneratedLogsInAnyBlocks) {
  std::mt19937 random(20261222);
  const std::vector<std::vector<std::size_t>> chunkings = {{0}, {1}, {2}, {3, 1, 7}, {5}, {13, 2}};
  for (int i = 0; i < 20000; ++i) {
    const std::string log = generated_log(random);
    const auto length = static_cast<std::int64_t>(log.size());
    const std::int64_t start = static_cast<std::int64_t>(random() % static_cast<unsigned>(length + 4));
    const testing::reference_result want = reference_scan(log, start);
    for (const auto& chunks : chunkings) {
      const log_scan got = scan(log, start, chunks);
      ASSERT_EQ((testing::reference_result{got.today, got.hangups, got.end}), want)
          << "log #" << i << " from " << start << ", first chunk " << chunks[0];
    }
  }
}

// Windows that straddle the scanner's own block boundary, one shift at a
// time, read as a real file reads: whole blocks.
TEST(LogScanDifferential, WindowsAcrossTheBlockBoundary) {
  const std::size_t boundary = sysoplog_block_size;
  for (std::size_t shift = 0; shift <= 8; ++shift) {
    for (const std::string& text : {"Today"s, "Hung Up"s, "\r"s, "\x1a"s}) {
      std::string log = std::string(boundary - 40, '.') + "Today  " + std::string(33, '.');
      log.resize(boundary - shift, '.');
      log += text + " Hung Up " + text + std::string(shift, 'x');
      const testing::reference_result want = reference_scan(log, 0);
      const log_scan got = scan(log, 0);
      EXPECT_EQ((testing::reference_result{got.today, got.hangups, got.end}), want)
          << "shift " << shift << " text " << text.size();
    }
  }
}

TEST(LogScanDifferential, ALogOfManyBlocks) {
  std::string log;
  std::uint64_t calls = 0;
  while (log.size() < 5 * sysoplog_block_size + 123) {
    log += "\x03\x03" "1042\x03\x04 -- \x03\x00Caller\x03\x04 -- \x03\x03Today 1\r\n   Read mail\r\n"s;
    if (++calls % 5 == 0) log += "\x03\x07>>*>*>*> Hung Up <*<*<*<<\r\n";
  }
  const log_scan got = scan(log, 0);
  EXPECT_EQ((testing::reference_result{got.today, got.hangups, got.end}), reference_scan(log, 0));
  EXPECT_EQ(got.hangups, calls / 5);
  EXPECT_EQ(got.end, static_cast<std::int64_t>(log.size()));
}

// A failed read ends the scan like the end of the data; the next run
// resumes at the first byte that could not be read.
TEST(LogScanReadError, EndsTheScanWhereReadingFailed) {
  const std::string log = "Today\r\nHung Up\r\nHung Up\r\nHung Up\r\n";
  for (std::int64_t fail_after = 0; fail_after < static_cast<std::int64_t>(log.size()); ++fail_after) {
    memory_log source(log, 0, {3}, fail_after);
    const log_scan got = scan_sysoplog(source, 0);
    const testing::reference_result want = reference_scan(log.substr(0, static_cast<std::size_t>(fail_after)), 0);
    EXPECT_TRUE(got.read_error);
    EXPECT_EQ((testing::reference_result{got.today, got.hangups, got.end}), want) << fail_after;
  }
}

TEST(LogScanReadError, IsNoErrorWhenACtrlZEndedTheDataFirst) {
  memory_log source("Today\x1a" "broken", 0, {0}, 6);
  const log_scan got = scan_sysoplog(source, 0);
  EXPECT_FALSE(got.read_error);
  EXPECT_EQ(got.end, 5);
}

}  // namespace
}  // namespace quendrix::telegard
