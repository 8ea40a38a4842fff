/*
 * Checks the conversion between colours and their stored text in both directions. One table pairs
 * each identifier with its value; a second set of cases reads other spellings and numbers and
 * expects one fixed form written back; the last test lists texts that must be refused.
 */
#include <gtest/gtest.h>

#include "core/ColorText.h"
#include "core/NumberText.h"

namespace core {
namespace {

// Each entry is checked both ways, so two names must not share a value: only one of them could be
// written back.
struct Named {
  const char* Name;
  Color Value;
};

// The identifiers with their values, typed in from the colour tables.
const Named Identifiers[] = {
    {"clBlack", 0x00000000}, {"clMaroon", 0x00000080}, {"clGreen", 0x00008000},
    {"clOlive", 0x00008080}, {"clNavy", 0x00800000}, {"clPurple", 0x00800080},
    {"clTeal", 0x00808000}, {"clGray", 0x00808080}, {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF}, {"clLime", 0x0000FF00}, {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000}, {"clFuchsia", 0x00FF00FF}, {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF}, {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F}, {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012}, {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016}, {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
};

TEST(ColorText, EveryIdentifierReadsAndIsWrittenAsSpelled) {
  for (const auto& [name, value] : Identifiers) {
    EXPECT_EQ(TextToColor(name), value) << name;
    EXPECT_EQ(ColorToText(value), name);
  }
}

// Written differs from Stored wherever the text was not in the form the writer uses, such as
// "255", which comes back as "clRed".
struct ReadBack {
  const char* Stored;
  Color Value;
  const char* Written;
};

class ColorTextReads : public testing::TestWithParam<ReadBack> {};

TEST_P(ColorTextReads, AndWritesBack) {
  const Color color = TextToColor(GetParam().Stored);
  EXPECT_EQ(color, GetParam().Value);
  EXPECT_EQ(ColorToText(color), GetParam().Written);
}

// Red is the lowest byte, so 16711680 (0x00FF0000) is blue. A value with a name is written as the
// name, any other as $ and eight upper-case digits: 286331170 is $11111122, and $80000019, one
// past clInfoBk, stays a number. -1 keeps its bits as $FFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorTextReads,
    testing::Values(ReadBack{"clred", 0x000000FF, "clRed"}, ReadBack{"CLRED", 0x000000FF, "clRed"},
                    ReadBack{"$000000FF", 0x000000FF, "clRed"}, ReadBack{"255", 0x000000FF, "clRed"},
                    ReadBack{"16711680", 0x00FF0000, "clBlue"}, ReadBack{"$80000005", 0x80000005, "clWindow"},
                    ReadBack{"clbtnface", 0x8000000F, "clBtnFace"}, ReadBack{"CL3DLIGHT", 0x80000016, "cl3DLight"},
                    ReadBack{"286331170", 286331170, "$11111122"}, ReadBack{"85", 85, "$00000055"},
                    ReadBack{"$00000055", 85, "$00000055"}, ReadBack{"$00abcdef", 0x00ABCDEF, "$00ABCDEF"},
                    ReadBack{"-1", 0xFFFFFFFF, "$FFFFFFFF"}, ReadBack{"$80000019", 0x80000019, "$80000019"},
                    ReadBack{" 536870911", 0x1FFFFFFF, "clNone"}));

// Blanks are refused around a name, although one is accepted before a number in the cases above.
// $1FFFFFFFF needs 33 bits, one more than a colour holds.
TEST(ColorText, BadTextsThrow) {
  for (const char* text : {"clRedd", "red", "cl Red", " clRed", "clRed ", "", "$1FFFFFFFF", "4.5"}) {
    EXPECT_THROW(TextToColor(text), ConvertError) << text;
  }
}

}  // namespace
}  // namespace core
