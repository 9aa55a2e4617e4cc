// The caller a SYSOP.LOG caller line names, from the text in front of its
// "Today" mark, and the caller a call is recorded for: LASTON.DAT's first
// record, or the logged user when the line names another.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.h"
#include "tally/caller.h"
#include "telegard/caller_line.h"

namespace quendrix::telegard {
namespace {

using namespace std::string_literals;

struct line_case {
  const char* what;
  std::string before_mark;
  std::optional<logged_caller> named;
};

class CallerLine : public ::testing::TestWithParam<line_case> {};

TEST_P(CallerLine, NamesTheUserWhenItIsTelegardsCallerLine) {
  const line_case& c = GetParam();
  const std::optional<logged_caller> got = caller_of_mark_line(c.before_mark);
  ASSERT_EQ(got.has_value(), c.named.has_value());
  if (got) {
    EXPECT_EQ(got->number, c.named->number);
    EXPECT_EQ(got->name, c.named->name);
    if (c.named->callernum != 0) {
      EXPECT_EQ(got->callernum, c.named->callernum);
    }
  }
}

// Telegard's line with its colour codes: caller number, name and user
// number, and the codes in front of the mark.
const std::string dark_rider =
    "\x03\x03"
    "1043\x03\x04 -- \x03\x00"
    "Dark Rider #17\x03\x04 -- \x03\x03"s;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, CallerLine,
    ::testing::Values(
        line_case{"Telegard's caller line", dark_rider, logged_caller{17, "Dark Rider", 1043}},
        line_case{"without colour codes", "1043 -- Dark Rider #17 -- ", logged_caller{17, "Dark Rider", 1043}},
        line_case{"a caller number of ten digits", "2147483647 -- Max #1 -- ", logged_caller{1, "Max", 2147483647}},
        line_case{"a caller number of eleven digits", "21474836470 -- Max #1 -- ", std::nullopt},
        line_case{"any byte after a colour code", "\x03x1043 -- \x03\x03Sysop #1 -- \x03", logged_caller{1, "Sysop", 1043}},
        line_case{"the largest user number", "1 -- Max #32767 -- ", logged_caller{32767, "Max"}},
        line_case{"a name holding a hash sign", "5 -- Room #9 Guy #12 -- ", logged_caller{12, "Room #9 Guy"}},
        line_case{"a name holding the separator", "5 -- Up -- Down #12 -- ", logged_caller{12, "Up -- Down"}},
        line_case{"a name of 36 characters", "5 -- " + std::string(36, 'N') + " #3 -- ",
                  logged_caller{3, std::string(36, 'N')}},
        line_case{"control bytes stay in the name", "5 -- Ev\x1b[2Jil\x07 #66 -- ", logged_caller{66, "Ev\x1b[2Jil\x07"}},
        line_case{"a name of 37 characters", "5 -- " + std::string(37, 'N') + " #3 -- ", std::nullopt},
        line_case{"no name", "5 --  #3 -- ", std::nullopt},
        line_case{"user number 0", "5 -- Zero #0 -- ", std::nullopt},
        line_case{"a user number past 32767", "5 -- Big #32768 -- ", std::nullopt},
        line_case{"a user number of six digits", "5 -- Big #000017 -- ", std::nullopt},
        line_case{"a negative user number", "5 -- Neg #-3 -- ", std::nullopt},
        line_case{"no user number", "5 -- Dark Rider -- ", std::nullopt},
        line_case{"a hash sign without digits", "5 -- Dark Rider # -- ", std::nullopt},
        line_case{"no caller number", " -- Dark Rider #17 -- ", std::nullopt},
        line_case{"a caller number with letters", "10x -- Dark Rider #17 -- ", std::nullopt},
        line_case{"text after the separator", "5 -- Dark Rider #17 -- on ", std::nullopt},
        line_case{"no separator before the mark", "5 -- Dark Rider #17", std::nullopt},
        line_case{"a posted message's subject", "   Posted \"", std::nullopt},
        line_case{"nothing in front of the mark", "", std::nullopt}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::telegard

namespace quendrix::tally {
namespace {

struct choice_case {
  const char* what;
  std::optional<telegard::logged_caller> logged;
  caller who;
  bool local;
};

class CallerOfCall : public ::testing::TestWithParam<choice_case> {};

// LASTON.DAT's first record: Modem Mike #23, who was the board's caller
// 1043.
TEST_P(CallerOfCall, IsLastonsFirstRecordUnlessTheLogNamesALocalLogon) {
  const choice_case& c = GetParam();
  const call_caller got = caller_of_call({{23, "Modem Mike"}, 1043}, c.logged);
  EXPECT_EQ(got.who.cnumber, c.who.cnumber);
  EXPECT_EQ(got.who.lname, c.who.lname);
  EXPECT_EQ(got.local, c.local);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Calls, CallerOfCall,
    ::testing::Values(
        choice_case{"the remote caller LASTON.DAT names", telegard::logged_caller{23, "Modem Mike", 1043},
                    {23, "Modem Mike"}, false},
        choice_case{"the same user under another spelling", telegard::logged_caller{23, "MODEM MIKE", 1043},
                    {23, "Modem Mike"}, false},
        // Telegard counts no local call: the line has the last counted
        // caller's number.
        choice_case{"a local logon", telegard::logged_caller{1, "The SysOp", 1043}, {1, "The SysOp"}, true},
        choice_case{"a caller number past LASTON.DAT's", telegard::logged_caller{1, "The SysOp", 1044},
                    {1, "The SysOp"}, true},
        // The first of several logons the run finds: a later remote caller
        // is LASTON.DAT's first record.
        choice_case{"an earlier caller", telegard::logged_caller{9, "Zero Cool", 1042}, {23, "Modem Mike"}, false},
        choice_case{"no user named", std::nullopt, {23, "Modem Mike"}, false}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::tally
