// The factor a program is drawn at: the command line, then GDK_SCALE, then the desktop's Xft.dpi.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/FontRenderer.h"
#include "platform/ScreenScale.h"

namespace platform {
namespace {

TEST(ScreenScale, FactorFromCommandLineGdkScaleAndXftDpi) {
  struct Case {
    std::optional<int> commandLine;
    const char* gdkScale;  // null: unset
    const char* resources;  // the root's RESOURCE_MANAGER; null: none
    int factor;
  } cases[] = {
      // Xft.dpi alone: whole multiples of 96, rounded down, at least 1.
      {std::nullopt, nullptr, nullptr, 1},
      {std::nullopt, nullptr, "Xft.dpi:\t96\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t120\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t144\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t191\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t192\n", 2},
      {std::nullopt, nullptr, "Xft.dpi: 192.0\n", 2},
      {std::nullopt, nullptr, "Xft.dpi:\t240\n", 2},
      {std::nullopt, nullptr, "Xft.dpi:\t288\n", 3},
      {std::nullopt, nullptr, "Xft.dpi:\t384\n", 4},
      {std::nullopt, nullptr, "Xft.dpi:\t72\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t9600\n", MaxScale},
      // Among other resources, also without a final newline; the last one counts.
      {std::nullopt, nullptr, "Xcursor.size:\t48\nXft.antialias:\t1\nXft.dpi:\t192", 2},
      {std::nullopt, nullptr, "Xft.dpi:\t96\nXft.dpi:\t288\n", 3},
      // Values that say nothing: factor 1.
      {std::nullopt, nullptr, "Xft.dpi:\tlarge\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\t-192\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\n", 1},
      {std::nullopt, nullptr, "Xft.dpix:\t192\n", 1},
      {std::nullopt, nullptr, "Xft.dpi:\tnan\n", 1},
      // GDK_SCALE overrides the density where it is a whole factor.
      {std::nullopt, "2", "Xft.dpi:\t96\n", 2},
      {std::nullopt, "1", "Xft.dpi:\t192\n", 1},
      {std::nullopt, "3", nullptr, 3},
      {std::nullopt, "", "Xft.dpi:\t192\n", 2},
      {std::nullopt, "0", "Xft.dpi:\t192\n", 2},
      {std::nullopt, "1.5", "Xft.dpi:\t96\n", 1},
      {std::nullopt, "two", "Xft.dpi:\t288\n", 3},
      {std::nullopt, "99", "Xft.dpi:\t96\n", 1},
      // The command line overrides both.
      {2, nullptr, nullptr, 2},
      {1, "2", "Xft.dpi:\t192\n", 1},
      {3, "2", "Xft.dpi:\t96\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line ") + (c.commandLine ? std::to_string(*c.commandLine) : "-") + " GDK_SCALE " +
                 (c.gdkScale ? c.gdkScale : "unset") + " resources " + (c.resources ? c.resources : "none"));
    const std::optional<double> dpi = c.resources ? XftDpiIn(c.resources) : std::nullopt;
    EXPECT_EQ(ScaleFactor(c.commandLine, c.gdkScale, dpi), c.factor);
  }
}

TEST(ScreenScale, FactorTextIsAWholeNumberInRange) {
  struct Case {
    const char* text;
    std::optional<int> factor;
  } cases[] = {
      {"1", 1}, {"2", 2}, {"8", 8}, {" 2", 2}, {"0", std::nullopt}, {"9", std::nullopt}, {"-2", std::nullopt},
      {"2x", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ScaleFromText(c.text), c.factor);
  }
}

TEST(ScreenScale, LayoutsAndFontsGrowByTheFactor) {
  EXPECT_EQ(Scaled(Rect{8, 32, 153, 129}, 2), (Rect{16, 64, 306, 258}));
  EXPECT_EQ(Scaled(Rect{8, 32, 153, 129}, 1), (Rect{8, 32, 153, 129}));
  struct Case {
    Font font;
    int factor;
    int pixels;  // the em size it is rendered at
  } cases[] = {
      {Font{"MS Sans Serif", 8, 0}, 1, 11},   // 8 points at 96 dpi
      {Font{"MS Sans Serif", 8, 0}, 2, 22},   // twice those pixels, not 16 points (21)
      {Font{"MS Sans Serif", 8, 11}, 3, 33},
      {Font{"MS Sans Serif", 8, -13}, 2, 26},
      {Font{"Unknown", 5, 0}, 2, 14},         // the PM label at S = 16: 7 px at 96 dpi
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font.Size * 100 + c.factor);
    EXPECT_EQ(FontPixelSize(ScaledFont(c.font, c.factor)), c.pixels);
  }
}

}  // namespace
}  // namespace platform
