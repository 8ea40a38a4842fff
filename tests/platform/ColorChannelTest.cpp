// The colour dialog's channel fields keep 0 to 255 as they are typed.
#include <gtest/gtest.h>

#include "platform/ColorChannel.h"

namespace platform {
namespace {

// Digits are kept and other characters dropped, leading zeros go, and anything above 255 becomes
// 255. A minus sign anywhere gives 0, as both -7 and 12- show. Text with neither digits nor a
// minus becomes empty and has the value 0.
TEST(ColorChannel, EachTypedTextKeepsAChannelFrom0To255) {
  struct Case {
    const char* Typed;
    const char* Kept;
    int Value;
  } cases[] = {
      {"0", "0", 0},         {"7", "7", 7},           {"128", "128", 128}, {"255", "255", 255},
      {"256", "255", 255},   {"99999", "255", 255},   {"2550", "255", 255}, {"-7", "0", 0},
      {"-", "0", 0},         {"12-", "0", 0},         {"", "", 0},          {"007", "7", 7},
      {"00", "0", 0},        {"1a2", "12", 12},       {"abc", "", 0},       {" 42 ", "42", 42},
      {"+5", "5", 5},        {"4.5", "45", 45},       {"99999999999999999999", "255", 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelText(c.Typed), c.Kept) << '"' << c.Typed << '"';
    EXPECT_EQ(ChannelValue(ChannelText(c.Typed)), c.Value) << '"' << c.Typed << '"';
    // Kept text must pass through unchanged, so applying the rule again to a corrected field is
    // harmless.
    EXPECT_EQ(ChannelText(ChannelText(c.Typed)), c.Kept) << "kept text is kept as it is: \"" << c.Typed << '"';
  }
}

}  // namespace
}  // namespace platform
