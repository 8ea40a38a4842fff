// The full default face of the BCD clock on first start, as a user sees it at 09:05:37 AM.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

constexpr std::uint32_t LitInner = 0xFF0000;
constexpr std::uint32_t DarkInner = 0x550000;
constexpr std::uint32_t Black = 0x000000;
constexpr std::uint32_t Blue = 0x0000FF;
constexpr int Strip = 17;  // the digital time strip above the lamps

// 9 = 1001, 0 = 0000, 5 = 0101, 3 = 0011, 7 = 0111: hour, then the digits of minutes and seconds.
constexpr const char* At090537 = "10010000010100110111";

std::string Lamps(const Desktop& desktop, const Box& box) {
  const int columnCentre[] = {16, 40, 56, 80, 96};
  std::string pattern;
  for (int x : columnCentre)
    for (int row = 0; row < 4; ++row) {
      std::uint32_t pixel = desktop.ScreenPixel(box.Left + x, box.Top + Strip + 8 + 16 * row);
      pattern += pixel == LitInner ? '1' : pixel == DarkInner ? '0' : '?';
    }
  return pattern;
}

TEST(DefaultFace, ShowsTheLampsThePmLampWithItsLabelAndBlinkingColons) {
  Desktop desktop;
  ConfigHome config;
  LaunchOptions options;
  options.FakeTime = "2026-12-20 09:05:37";
  auto process = Process::Launch("Lumatick", config, options);
  auto clock = desktop.WaitForWindow(process->Pid(), "form1");
  ASSERT_TRUE(clock);
  Box box = desktop.Geometry(*clock);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return Lamps(desktop, desktop.Geometry(*clock)) == At090537; }, 1500ms))
      << Lamps(desktop, desktop.Geometry(*clock));
  box = desktop.Geometry(*clock);

  // Morning: the PM lamp (cell 112..128 in the second row) is dark, its label drawn below it.
  EXPECT_EQ(desktop.ScreenPixel(box.Left + 120, box.Top + Strip + 24), DarkInner);
  Pixels label = desktop.ScreenArea(Box{box.Left + 112, box.Top + Strip + 32, 16, 16});
  bool drawn = false;
  for (std::uint32_t pixel : label.Data) drawn = drawn || pixel != Black;
  EXPECT_TRUE(drawn) << "nothing drawn under the PM lamp";

  // The first colon dot, box (26, 25)-(30, 29): blue and black by turns, a second each.
  std::set<std::uint32_t> seen;
  auto end = std::chrono::steady_clock::now() + 2500ms;
  while (std::chrono::steady_clock::now() < end) {
    seen.insert(desktop.ScreenPixel(box.Left + 28, box.Top + Strip + 27));
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(seen, (std::set<std::uint32_t>{Blue, Black}));
}

}  // namespace
}  // namespace e2e
