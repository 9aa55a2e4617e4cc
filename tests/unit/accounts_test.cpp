// The accounts as this program reads them from /etc/passwd and /etc/group
// itself: a name for a number, and the groups a login of that name gets.
// Lines that are not whole, well-formed entries are passed over, however
// they are garbled.
#include "platform/posix/accounts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace quendrix::platform::posix {
namespace {

// One row of the table below: a whole passwd text, the number to look up in it, and the name that
// must come back. Each row carries its own text, so no result depends on the accounts of the
// machine the tests run on.
struct name_case {
  std::string what;
  // A std::string and not a C string, because one case holds a NUL inside a name; that case passes
  // its length of 34 bytes so that the text does not end at the NUL.
  std::string passwd;
  // Unsigned 32 bits, so that 4294967294 and 4294967295 can both be asked for. The number
  // 4294968296 in one case is 2^32 + 1000: a reader that let it wrap would find it under 1000.
  std::uint32_t uid;
  // nullopt means that no entry may answer, which is not the same as an account with an empty
  // name.
  std::optional<std::string> name;
};

// GoogleTest finds this by the argument's namespace and prints the case's words; without it a
// failure would show the struct as raw bytes.
void PrintTo(const name_case& c, std::ostream* os) { *os << c.what; }

class AccountName : public ::testing::TestWithParam<name_case> {};

// A bad line must be skipped without ending the search: with a six-field tg line ahead of a whole
// sysop line, both numbered 1000, the answer is sysop. Between two whole entries the earlier one
// wins.
TEST_P(AccountName, IsTheFirstWholeEntryForTheNumber) {
  const name_case& c = GetParam();
  EXPECT_EQ(account_name(c.passwd, c.uid), c.name);
}

// Cases put further lines in front of this text, so whatever they add has to end in a line feed,
// or it would run into root's entry. The number 1000 belongs to sysop here, which lets a tg entry
// placed ahead of it show that the first match counts.
const std::string system_lines =
    "root:x:0:0:root:/root:/bin/bash\n"
    "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
    "sysop:x:1000:1000:The SysOp,,,:/home/sysop:/bin/bash\n"
    "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, AccountName,
    ::testing::Values(
        name_case{"an account", system_lines, 1000, "sysop"},
        name_case{"root", system_lines, 0, "root"},
        name_case{"the last line", system_lines, 65534, "nobody"},
        name_case{"a number without an entry", system_lines, 4000001, std::nullopt},
        name_case{"an empty file", "", 0, std::nullopt},
        name_case{"the first of two entries for one number", "tg:x:1000:1000::/srv/tg:/bin/sh\n" + system_lines, 1000, "tg"},
        name_case{"a last line without its line end", "tg:x:1000:1000::/srv/tg:/bin/sh", 1000, "tg"},
        name_case{"a line with CR LF", "tg:x:1000:1000::/srv/tg:/bin/sh\r\n", 1000, "tg"},
        name_case{"a line of six fields", "tg:x:1000:1000::/srv/tg\nsysop:x:1000:1000::/home/sysop:/bin/sh\n", 1000, "sysop"},
        name_case{"a line of eight fields", "tg:x:1000:1000::/srv/tg:/bin/sh:more\n", 1000, std::nullopt},
        name_case{"an empty name", ":x:1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a name with a blank", "the sysop:x:1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a name with a control character", "tg\x1b[2J:x:1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a name with a byte above ASCII", "t\xe9:x:1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a name with a NUL", std::string("tg\0x:x:1000:1000::/srv/tg:/bin/sh\n", 34), 1000, std::nullopt},
        name_case{"a network account's line", "+tg:x:1000:1000::/srv/tg:/bin/sh\n-sysop:x:1000:1000:::\n", 1000, std::nullopt},
        name_case{"a comment", "#tg:x:1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a number with a sign", "tg:x:+1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a number with a blank", "tg:x: 1000:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"a number with leading zeros", "tg:x:01000:1000::/srv/tg:/bin/sh\n", 1000, "tg"},
        name_case{"an empty number", "tg:x::1000::/srv/tg:/bin/sh\n", 0, std::nullopt},
        name_case{"a number past 32 bits", "tg:x:4294968296:1000::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"the number of no one", "tg:x:4294967295:1000::/srv/tg:/bin/sh\n", 4294967295U, std::nullopt},
        name_case{"the largest number", "tg:x:4294967294:1000::/srv/tg:/bin/sh\n", 4294967294U, "tg"},
        name_case{"a group that is no number", "tg:x:1000:staff::/srv/tg:/bin/sh\n", 1000, std::nullopt},
        name_case{"garbled lines before the entry", "\n\n::::::\n:::\nx\x01\xff:::::\n" + system_lines, 1000, "sysop"}),
    testing::case_name());
// clang-format on

struct groups_case {
  std::string what;
  std::string group;
  std::string user;
  // The numbers in the order expected, each once; empty when no line names the user.
  std::vector<std::uint32_t> groups;
};

void PrintTo(const groups_case& c, std::ostream* os) { *os << c.what; }

class GroupsListing : public ::testing::TestWithParam<groups_case> {};

TEST_P(GroupsListing, AreTheGroupsThatNameTheUserAsAMember) {
  const groups_case& c = GetParam();
  // Comparing whole vectors checks order and repeats too: two lines with number 100 that both list
  // sysop must give {100}, not {100, 100}.
  EXPECT_EQ(groups_listing(c.group, c.user), c.groups);
}

// The group sysop, 1000, lists no members, so the user sysop gets 20, 100 and 500 but not 1000:
// sharing the group's name does not count. The empty member lists of root and sysop also must not
// match when the user name asked for is empty.
const std::string group_lines =
    "root:x:0:\n"
    "dialout:x:20:sysop\n"
    "users:x:100:tg,sysop,guest\n"
    "bbs:x:500:guest,sysop\n"
    "sysop:x:1000:\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lines, GroupsListing,
    ::testing::Values(
        groups_case{"a member of three groups", group_lines, "sysop", {20, 100, 500}},
        groups_case{"a member of one", group_lines, "tg", {100}},
        groups_case{"a member of none", group_lines, "nobody", {}},
        groups_case{"a name that is part of a member's", group_lines, "sys", {}},
        groups_case{"a member's name with more to it", "users:x:100:sysops\n", "sysop", {}},
        groups_case{"no name at all", group_lines, "", {}},
        groups_case{"a group listed twice", "users:x:100:sysop\nusers2:x:100:sysop\n", "sysop", {100}},
        groups_case{"a line of three fields", "users:x:100\nbbs:x:500:sysop\n", "sysop", {500}},
        groups_case{"a line of five fields", "users:x:100:sysop:more\n", "sysop", {}},
        groups_case{"a group that is no number", "users:x:staff:sysop\n", "sysop", {}},
        groups_case{"a network group's line", "+users:x:100:sysop\n", "sysop", {}},
        groups_case{"a last line without its line end", "users:x:100:guest,sysop", "sysop", {100}},
        groups_case{"an empty member between two", "users:x:100:guest,,sysop\n", "sysop", {100}},
        groups_case{"an empty file", "", "sysop", {}}),
    testing::case_name());
// clang-format on

}  // namespace
}  // namespace quendrix::platform::posix
