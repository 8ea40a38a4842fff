// Which monitor keeps a window, and where: the 3200 x 1200 desktop of a 1920 x 1200 monitor A
// beside a 1280 x 1024 monitor B, with the band below B on no monitor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Monitors.h"

namespace {

using platform::Monitor;
using platform::Point;
using platform::Rect;

const Monitor A{{0, 0, 1920, 1200}, {0, 0, 1920, 1200}};
const Monitor B{{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}};
// A with a 30-pixel panel along its top.
const Monitor PanelledA{{0, 0, 1920, 1200}, {0, 30, 1920, 1200}};

TEST(KeptOnMonitors, EachWindowStaysOnOrComesOntoOneMonitorWhole) {
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    Rect window;
    Point expected;
  } cases[] = {
      // Nearest B (76 px above), its bottom edge: 1024 - 89.
      {"in the band below B", {A, B}, {2500, 1100, 2636, 1189}, {2500, 935}},
      // Nearest B; right edge 3200 - 136, bottom edge 1024 - 89.
      {"at Left 5000", {A, B}, {5000, 1100, 5136, 1189}, {3064, 935}},
      {"at Left 5000, the binary face", {A, B}, {5000, 1100, 5067, 1199}, {3133, 925}},
      {"across A and B, all of it seen", {A, B}, {1850, 100, 1986, 189}, {1850, 100}},
      // 70 x 89 on A against 66 x 24 on B: onto A, its right edge 1920 - 136.
      {"across A, B and the band", {A, B}, {1850, 1000, 1986, 1089}, {1784, 1000}},
      {"on B", {A, B}, {2500, 500, 2636, 589}, {2500, 500}},
      {"on B, past its right edge", {A, B}, {3150, 500, 3286, 589}, {3064, 500}},
      {"at B's top edge", {A, B}, {2500, 0, 2636, 89}, {2500, 1}},
      // B unplugged: A is the nearest.
      {"where B was", {A}, {2500, 500, 2636, 589}, {1784, 500}},
      {"left of A", {A, B}, {-50, 200, 86, 289}, {1, 200}},
      {"above the screen", {A, B}, {2500, -400, 2636, -311}, {2500, 1}},
      {"under A's panel", {PanelledA, B}, {100, 10, 236, 99}, {100, 31}},
      {"taller than B", {B}, {2000, 100, 2100, 1300}, {2000, 1}},
      {"no monitors at all", {}, {5000, 5000, 5136, 5089}, {5000, 5000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point kept = platform::KeptOnMonitors(c.window, c.monitors);
    EXPECT_EQ(kept.X, c.expected.X);
    EXPECT_EQ(kept.Y, c.expected.Y);
  }
}

TEST(MonitorOf, MostOfTheWindowElseTheNearest) {
  std::vector<Monitor> monitors{A, B};
  EXPECT_EQ(platform::MonitorOf({1900, 10, 2000, 50}, monitors), &monitors[1]);  // 80 px on B
  EXPECT_EQ(platform::MonitorOf({1850, 10, 1950, 50}, monitors), &monitors[0]);  // 70 px on A
  EXPECT_EQ(platform::MonitorOf({2500, 1100, 2600, 1150}, monitors), &monitors[1]);
  EXPECT_EQ(platform::MonitorOf({100, 1300, 200, 1400}, monitors), &monitors[0]);
  EXPECT_EQ(platform::MonitorOf({100, 100, 200, 200}, {}), nullptr);
}

}  // namespace
