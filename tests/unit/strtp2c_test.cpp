/*
 * A field led by a length byte is turned into plain text by strtp2c, and a table of fields with
 * their expected texts fixes what is dropped and where reading stops. Each row reaches the
 * parameterised test as one conversion, goes through convert and is compared whole. By the rows, a
 * length of 128 or more gives empty text, and a caret or Ctrl-C takes the next character with it.
 * A field without even a length byte has its own test.
 */
#include "telegard/strtp2c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"

namespace quendrix::telegard {
namespace {

using namespace std::string_literals;

struct conversion {
  const char* what;
  // The length counts code bytes too: 0x0D covers the 13 bytes of "Hello ^3World", of which 11
  // come out. The s suffix on the literals keeps NULs that a C string would end at.
  std::string field;  // the whole field: length byte, characters, the rest
  std::string text;
};

// Each field is held in a buffer of exactly its own size, so AddressSanitizer
// sees any read past the field.
std::string convert(const std::string& field) {
  // The conversion to uint8_t makes byte 0xC8 arrive as 200 whether or not char is signed here.
  std::vector<std::uint8_t> exact(field.begin(), field.end());
  return strtp2c(exact);
}

class Strtp2c : public ::testing::TestWithParam<conversion> {};

TEST_P(Strtp2c, ConvertsTheFieldToPlainText) { EXPECT_EQ(convert(GetParam().field), GetParam().text); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Fields, Strtp2c,
    ::testing::Values(
        conversion{"length 0 is empty", "\x00" "ABC"s, ""},
        conversion{"length 128 is negative: empty", "\x80" + std::string(200, 'A'), ""},
        conversion{"length 200 is negative: empty", "\xC8" + std::string(210, 'A'), ""},
        conversion{"length 255 is negative: empty", "\xFF" + std::string(255, 'A'), ""},
        conversion{"length 127 gives 127 characters", "\x7F" + std::string(127, 'x'), std::string(127, 'x')},
        conversion{"bytes past the length are ignored", "\x03" "ABCDEF"s, "ABC"},
        conversion{"a caret drops itself and its argument", "\x0D" "Hello ^3World"s, "Hello World"},
        conversion{"Ctrl-C drops itself and its argument", "\x0D" "Hello\x03\x05 World"s, "Hello World"},
        conversion{"the blank behind an argument stays", "\x0D" "Hello^3 World"s, "Hello World"},
        conversion{"two carets and a letter give the letter", "\x03" "^^X"s, "X"},
        conversion{"Ctrl-C, a caret and a letter give the letter", "\x03" "\x03^X"s, "X"},
        conversion{"a code byte as the last character is dropped", "\x03" "AB^"s, "AB"},
        conversion{"a code byte last but one drops both", "\x04" "AB^C"s, "AB"},
        conversion{"a text of colour codes only is empty", "\x06" "^1\x03\x02^3"s, ""},
        conversion{"code page 437 bytes are copied", "\x03" "\xB0\xDB\xFF"s, "\xB0\xDB\xFF"},
        conversion{"other control bytes are copied", "\x03" "\x01\x1B\x7F"s, "\x01\x1B\x7F"},
        conversion{"a NUL ends the text", "\x05" "AB\x00" "CD"s, "AB"},
        conversion{"a length beyond the field is cut to the field", "\x7F" "ABCD"s, "ABCD"},
        conversion{"a field of its length byte alone is empty", "\x05"s, ""},
        conversion{"a code at the field's last byte reads no further", "\x7F" "AB^"s, "AB"}),
    testing::case_name());
// clang-format on

TEST(Strtp2c, AnEmptyFieldGivesEmptyText) { EXPECT_EQ(strtp2c({}), ""); }

}  // namespace
}  // namespace quendrix::telegard
