// A file Telegard is writing is read again, with growing pauses, until it
// is whole or the re-reads are used up; a read that fails ends it at once.
#include "run/half_written.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"

namespace quendrix::run {
namespace {

using namespace std::chrono_literals;
using read_result = platform::result<std::string>;

// The file's lengths at each read; the pauses are noted, not slept.
struct fake_file {
  // Answers in the order they are given out, each a file's content or a failure. At least one is
  // needed, because read takes size() - 1, which wraps around for an empty list.
  std::vector<read_result> reads{};
  std::size_t next = 0;
  std::vector<std::chrono::milliseconds> pauses{};

  rereads policy() {
    rereads r;
    // Only the waiting is replaced, so the number and length of the pauses are those rereads
    // starts with. The function holds this, so the fake_file has to outlive the policy.
    r.wait = [this](std::chrono::milliseconds p) { pauses.push_back(p); };
    return r;
  }
  // Once the list is used up its last entry repeats, which lets one short answer stand for a file
  // that never grows.
  read_result read() { return reads[std::min(next++, reads.size() - 1)]; }
};

TEST(Rereads, AWholeFileIsReadOnce) {
  fake_file f{{std::string(10, 'x')}};
  reread_count count;
  const auto got = read_until_whole([&] { return f.read(); }, 10, f.policy(), count);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 10U);
  EXPECT_EQ(count.reads, 1);
  EXPECT_EQ(f.pauses, std::vector<std::chrono::milliseconds>{});
}

TEST(Rereads, AFileThatBecomesWholeIsUsed) {
  fake_file f{{std::string(), std::string(4, 'x'), std::string(12, 'x')}};
  reread_count count;
  const auto got = read_until_whole([&] { return f.read(); }, 10, f.policy(), count);
  ASSERT_TRUE(got);
  // 12 bytes where 10 were wanted count as whole, and the extra ones are not cut off.
  EXPECT_EQ(got->size(), 12U);
  EXPECT_EQ(count.reads, 3);
  EXPECT_EQ(count.waited, 150ms);
  EXPECT_EQ(f.pauses, (std::vector<std::chrono::milliseconds>{50ms, 100ms}));
}

TEST(Rereads, AFileThatStaysShortIsReadSixTimesOver1550Milliseconds) {
  fake_file f{{std::string(3, 'x')}};
  reread_count count;
  const auto got = read_until_whole([&] { return f.read(); }, 10, f.policy(), count);
  // Staying short is not a failure: the last content read comes back, and the caller has to
  // compare its size. Five pauses, each double the one before, make 50 + 100 + 200 + 400 + 800 =
  // 1550 ms between six reads.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 3U);
  EXPECT_EQ(count.reads, 6);
  EXPECT_EQ(count.waited, 1550ms);
  EXPECT_EQ(f.pauses, (std::vector<std::chrono::milliseconds>{50ms, 100ms, 200ms, 400ms, 800ms}));
  EXPECT_EQ(stayed_short(got->size(), 10, "its record", count),
            "it holds 3 bytes, less than the 10 of its record, after 6 reads over 1.55 seconds (is Telegard writing "
            "it?)");
}

TEST(Rereads, AFailedReadEndsThemAtOnce) {
  fake_file f{
      {std::string(3, 'x'), platform::failure{"STATUS.DAT", "STATUS.DAT", "Input/output error"}, std::string(10, 'x')}};
  reread_count count;
  const auto got = read_until_whole([&] { return f.read(); }, 10, f.policy(), count);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().reason, "Input/output error");
  // The third answer would have been whole, so a count of 2 shows that nothing was read after the
  // failure.
  EXPECT_EQ(count.reads, 2);
}

TEST(Rereads, SayHowLongTheyTook) {
  // One byte and one read are written in the singular. Seconds lose their closing zeros but keep
  // one digit after the point: 0 ms is 0.0, and 2005 ms is 2.005.
  EXPECT_EQ(stayed_short(1, 74, "one record", {1, 0ms}),
            "it holds 1 byte, less than the 74 of one record, after 1 read over 0.0 seconds (is Telegard writing it?)");
  EXPECT_EQ(stayed_short(0, 74, "one record", {3, 2005ms}),
            "it holds 0 bytes, less than the 74 of one record, after 3 reads over 2.005 seconds (is Telegard writing "
            "it?)");
}

}  // namespace
}  // namespace quendrix::run
