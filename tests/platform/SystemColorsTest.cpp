#include <gtest/gtest.h>

#include "platform/SystemColors.h"

namespace platform {
namespace {

struct ColorCase {
  core::Color Value;
  std::uint32_t Rgb;
};

class ToRgbTest : public testing::TestWithParam<ColorCase> {};

TEST_P(ToRgbTest, MapsTheColourValue) { EXPECT_EQ(ToRgb(GetParam().Value), GetParam().Rgb); }

INSTANTIATE_TEST_SUITE_P(
    Values, ToRgbTest,
    testing::Values(ColorCase{core::clBlack, 0x000000}, ColorCase{core::clRed, 0xFF0000},
                    ColorCase{core::clLime, 0x00FF00}, ColorCase{core::clBlue, 0x0000FF},
                    ColorCase{core::clWhite, 0xFFFFFF}, ColorCase{0x00123456, 0x563412},
                    ColorCase{0x0000FF80, 0x80FF00},
                    // The top byte of an ordinary colour does not change what it draws.
                    ColorCase{0x02123456, 0x563412}, ColorCase{0x7F00FF00, 0x00FF00},
                    ColorCase{core::clNone, 0x000000},
                    // Classic grey scheme: button face, window, window text, desktop, tooltip.
                    ColorCase{core::clBtnFace, 0xC0C0C0}, ColorCase{core::SystemColorBase + 5, 0xFFFFFF},
                    ColorCase{core::SystemColorBase + 8, 0x000000}, ColorCase{core::SystemColorBase + 1, 0x008080},
                    ColorCase{core::SystemColorBase + 16, 0x808080}, ColorCase{core::SystemColorBase + 24, 0xFFFFE1},
                    // Past the table: black.
                    ColorCase{core::SystemColorBase + 25, 0x000000}, ColorCase{0xFFFFFFFF, 0x000000}));

}  // namespace
}  // namespace platform
