// Lumatick's digital strip on a real display: a strip whose changed characters were put one by
// one shows what a strip drawn whole for the same time shows, pixel for pixel, on a colour and
// a picture background and at a scale factor of 2.
#include <gtest/gtest.h>

#include <string>

#include "Harness.h"
#include "support/BmpWriter.h"

namespace e2e {
namespace {

constexpr int StripHeight = 17;
constexpr std::uint32_t StripColour = 0x400040;

// Most of the area is the strip's colour: the strip is painted there.
bool ShowsAStrip(const Pixels& pixels) {
  std::size_t strip = 0;
  for (std::uint32_t pixel : pixels.Data) strip += pixel == StripColour ? 1 : 0;
  return !pixels.Data.empty() && strip * 2 > pixels.Data.size();
}

struct StripCase {
  const char* Name;
  int Scale;
  bool Picture;
};

std::size_t Differing(const Pixels& a, const Pixels& b) {
  if (a.Data.size() != b.Data.size()) return b.Data.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.Data.size(); ++i) count += a.Data[i] != b.Data[i] ? 1 : 0;
  return count;
}

class StripTextTest : public testing::TestWithParam<StripCase> {};

std::string Settings(const ConfigHome& config, const StripCase& c, int top) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n\"Top\"=\"" + std::to_string(top) + "\"\n";
  if (c.Picture) {
    const std::string picture = config.Path() + "/pattern.bmp";
    testing_support::WriteFile(picture, testing_support::Bmp24(300, 200, [](int x, int y) {
                                 return static_cast<std::uint32_t>(((x * 7) & 255) << 16 | ((y * 5) & 255) << 8 | ((x + y) & 255));
                               }));
    text += "\"Back\"=\"1\"\n\"Picture\"=\"" + picture + "\"\n";
  }
  return text;
}

TEST_P(StripTextTest, ACharacterChangedInPlaceShowsWhatTheWholeStripDrawnShows) {
  const StripCase c = GetParam();
  Desktop desktop;
  // The faked clocks run at a fifth of the real speed: each second shows for five. On a busy
  // machine the first strip may show only after the first change, both strips then show
  // 11:00:00 and differ from the next second on: the waits allow for more than one.
  ConfigHome changedConfig, wholeConfig;
  changedConfig.WriteStore("Lumatick", Settings(changedConfig, c, 100));
  wholeConfig.WriteStore("Lumatick", Settings(wholeConfig, c, 500));
  LaunchOptions options;
  options.Environment = {"GDK_SCALE=" + std::to_string(c.Scale)};
  // 10:59:59 AM, then 11:00:00 AM: five characters change in place.
  options.FakeTime = "2026-12-20 10:59:59 x0.2";
  auto changed = Process::Launch("Lumatick", changedConfig, options);
  auto changedWindow = desktop.WaitForWindow(changed->Pid(), "form1");
  ASSERT_TRUE(changedWindow);
  // The first caption ("88:88:88") is as long as no time's: the time is drawn whole.
  options.FakeTime = "2026-12-20 11:00:00 x0.2";
  auto whole = Process::Launch("Lumatick", wholeConfig, options);
  auto wholeWindow = desktop.WaitForWindow(whole->Pid(), "form1");
  ASSERT_TRUE(wholeWindow);

  const Box strip{0, 0, desktop.Geometry(*changedWindow).Width, StripHeight * c.Scale};
  Pixels before;
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    before = desktop.WindowArea(*changedWindow, strip);
    return before.Width == strip.Width && before.Height == strip.Height && ShowsAStrip(before);
  }, 8000ms)) << "no strip painted";
  Pixels drawnWhole;
  ASSERT_TRUE(Desktop::WaitUntil([&] {
    drawnWhole = desktop.WindowArea(*wholeWindow, strip);
    return drawnWhole.Width == strip.Width && ShowsAStrip(drawnWhole) && drawnWhole.Data != before.Data;
  }, 8000ms)) << "the two strips never showed different times";
  Pixels changedInPlace;
  EXPECT_TRUE(Desktop::WaitUntil(
      [&] {
        changedInPlace = desktop.WindowArea(*changedWindow, strip);
        return changedInPlace.Data == drawnWhole.Data;
      },
      8000ms))
      << "the strip changed in place never showed what the strip drawn whole shows: " << Differing(changedInPlace, drawnWhole)
      << " of " << drawnWhole.Data.size() << " pixels differ, " << Differing(before, drawnWhole) << " before the change";
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, StripTextTest,
                         testing::Values(StripCase{"Colour", 1, false}, StripCase{"Picture", 1, true},
                                         StripCase{"ColourAtScale2", 2, false}),
                         [](const testing::TestParamInfo<StripCase>& param) { return std::string(param.param.Name); });

}  // namespace
}  // namespace e2e
