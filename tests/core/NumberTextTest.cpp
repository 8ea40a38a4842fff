/*
 * Checks the reading of 32-bit signed integers from text, decimal or hexadecimal after a $, the
 * error for text that is no such number, and the decimal writing.
 */
#include <gtest/gtest.h>

#include "core/NumberText.h"

namespace core {
namespace {

struct Readable {
  const char* Text;
  std::int32_t Value;
};

class NumberTextReads : public testing::TestWithParam<Readable> {};

TEST_P(NumberTextReads, GivesTheNumber) { EXPECT_EQ(TextToNumber(GetParam().Text), GetParam().Value); }

// Hexadecimal fills the 32 bits as they are, so $80000000 is the lowest number and $FFFFFFFF is
// -1. Leading zeros do not count against the size. The lowest number is spelled -2147483647 - 1
// because 2147483648 does not fit an int before the minus applies.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextReads,
                         testing::Values(Readable{"42", 42}, Readable{" 42", 42}, Readable{"   7", 7},
                                         Readable{"+7", 7}, Readable{"-15", -15}, Readable{"0", 0},
                                         Readable{"-0", 0}, Readable{"007", 7},
                                         Readable{"2147483647", 2147483647},
                                         Readable{"-2147483648", -2147483647 - 1}, Readable{"$10", 16},
                                         Readable{"$ff", 255}, Readable{"$7FFFFFFF", 2147483647},
                                         Readable{"$80000000", -2147483647 - 1}, Readable{"$FFFFFFFF", -1},
                                         Readable{"$000000000055", 85}, Readable{" $1A", 26}));

class NumberTextFails : public testing::TestWithParam<const char*> {};

// The message must quote the text unchanged, blanks and line breaks included.
TEST_P(NumberTextFails, ThrowsNamingTheText) {
  const std::string text = GetParam();
  try {
    TextToNumber(text);
    FAIL() << "'" << text << "' read as a number";
  } catch (const ConvertError& error) {
    EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
  }
}

// Spaces may lead but not trail, a tab may not lead, and a sign may not precede $. $100000000
// needs 33 bits.
INSTANTIATE_TEST_SUITE_P(Cases, NumberTextFails,
                         testing::Values("42 ", "4.5", "", " ", "-$10", "+$10", "$", "$100000000",
                                         "2147483648", "-2147483649", "99999999999999999999", "+", "-",
                                         "1e3", "0x10", "\t42", "4 2", "$G", "--1", "42\n"));

// The lowest number has no positive counterpart in 32 bits, so negating it before writing the
// digits would overflow.
TEST(NumberTextWrite, IsPlainDecimal) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(135), "135");
  EXPECT_EQ(NumberToText(-280), "-280");
  EXPECT_EQ(NumberToText(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(NumberToText(2147483647), "2147483647");
}

}  // namespace
}  // namespace core
