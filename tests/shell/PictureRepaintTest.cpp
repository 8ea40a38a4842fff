// The picture background of a repaint: decoded once for all the windows that show it, away from
// the event loop, and put in place when it arrives.
#include <gtest/gtest.h>

#include <filesystem>

#include "face/FaceGeometry.h"
#include "picture/Picture.h"
#include "shell/ProgramFixture.h"
#include "support/BmpWriter.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

constexpr std::uint32_t Teal = 0x008080;
constexpr std::uint32_t Olive = 0x808000;
constexpr std::uint32_t Purple = 0x800080;

// A bitmap in one colour.
std::string WritePicture(const TempConfig& config, const std::string& name, std::uint32_t rgb, int width = 300,
                         int height = 300) {
  const std::string path = config.Path() + "/" + name;
  testing_support::WriteFile(path, testing_support::Bmp24(width, height, [rgb](int, int) { return rgb; }));
  return path;
}

// What each strip's face image shows at its top-left pixel (a lamp cell's corner, off the disc).
std::vector<std::uint32_t> StripCorners(RunningProgram& run) {
  std::vector<std::uint32_t> corners;
  for (const face::FaceWindow& window : run.Face().Windows()) corners.push_back(window.Image->Picture().Pixel(0, 0));
  return corners;
}

struct StripPictures : ::testing::Test {
  void Start(const std::string& picture) {
    config.WriteStore("Lumatick3", "\"Back\"=\"1\"\n\"Picture\"=\"" + picture + "\"\n");
    run = std::make_unique<RunningProgram>(programs::Lumatick3Table, config);
    run->StartAndRun(1100);
  }
  std::vector<std::uint32_t> All(std::uint32_t rgb) { return std::vector<std::uint32_t>(3, rgb); }

  TempConfig config;
  std::unique_ptr<RunningProgram> run;
};

TEST_F(StripPictures, OneRepaintDecodesThePictureOnceForTheThreeStrips) {
  Start(WritePicture(config, "teal.bmp", Teal));
  // The start-up's background and the first tick's repaint: the same file, decoded once.
  EXPECT_EQ(run->system.OffLoopRuns(), 1);
  EXPECT_EQ(StripCorners(*run), All(Teal));

  // Larger than the largest strip the settings allow.
  const face::Size largest = face::LargestFaceSize(programs::Lumatick3Table.Face, true);
  const std::string olive = WritePicture(config, "olive.bmp", Olive, largest.Width + 20, largest.Height + 20);
  run->Clock().SetPicture(olive);
  const int before = run->system.OffLoopRuns();
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 1);
  EXPECT_EQ(StripCorners(*run), All(Olive));
  // Only the part a strip shows at its present size is kept: 1.2 x 6.2 lamps of 16 pixels.
  auto expectKeptToTheStrips = [&](int width, int height) {
    for (const face::FaceWindow& window : run->Face().Windows()) {
      EXPECT_EQ(window.Form->ClientWidth(), width);
      EXPECT_EQ(window.Image->Picture().Width(), width);
      EXPECT_EQ(window.Image->Picture().Height(), height);
    }
  };
  expectKeptToTheStrips(19, 99);
  // Larger lamps: the larger part is decoded again; smaller ones are cut from the last decode.
  run->Clock().SetLampSize(32);
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 2);
  expectKeptToTheStrips(38, 198);
  run->Clock().SetLampSize(16);
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 2);
  expectKeptToTheStrips(19, 99);
  EXPECT_EQ(StripCorners(*run), All(Olive));

  // The unchanged file is not decoded again; a changed one is.
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 2);
  std::filesystem::remove(olive);
  WritePicture(config, "olive.bmp", Purple, 200);
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 3);
  EXPECT_EQ(StripCorners(*run), All(Purple));
  EXPECT_TRUE(run->system.Messages().empty());
}

TEST_F(StripPictures, APictureThatArrivesAfterItsRepaintShowsOnEveryStripWithTheFaceRedone) {
  Start(WritePicture(config, "teal.bmp", Teal));
  run->system.HoldOffLoopWork(true);
  run->Clock().SetPicture(WritePicture(config, "olive.bmp", Olive));
  run->Clock().RepaintForm();
  // The repaint did its other steps and the clock goes on ticking on the old picture.
  ASSERT_EQ(run->system.HeldOffLoopWork(), 1u);
  EXPECT_EQ(StripCorners(*run), All(Teal));
  EXPECT_EQ(run->Clock().PrevPattern(), shell::ClockModel::AllDark());
  run->system.Advance(1000);
  EXPECT_NE(run->Clock().PrevPattern(), shell::ClockModel::AllDark());

  run->system.ClearCalls();
  run->system.FinishOffLoopWork();
  EXPECT_EQ(StripCorners(*run), All(Olive));
  // The rest of the repaint again, on the new picture: shapes, every lamp dark.
  EXPECT_EQ(run->Clock().PrevPattern(), shell::ClockModel::AllDark());
  for (const char* strip : {"Form1", "Form2", "Form3"}) {
    const auto calls = run->system.CallsOf(strip);
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Shape(", 0) == 0; }))
        << strip << ": " << testing::PrintToString(calls);
  }
  run->system.Flush();
  for (const face::FaceWindow& window : run->Face().Windows())
    EXPECT_EQ(run->system.WindowContent(*window.Form).Pixel(0, 0), Olive);
  EXPECT_TRUE(run->system.Messages().empty());
}

TEST_F(StripPictures, ANewerRepaintSupersedesADecodeStillUnderWay) {
  Start(WritePicture(config, "teal.bmp", Teal));
  run->system.HoldOffLoopWork(true);

  // Another picture: only the newest one shows.
  run->Clock().SetPicture(WritePicture(config, "olive.bmp", Olive));
  run->Clock().RepaintForm();
  run->Clock().SetPicture(WritePicture(config, "purple.bmp", Purple));
  run->Clock().RepaintForm();
  run->system.FinishOffLoopWork();
  EXPECT_EQ(StripCorners(*run), All(Purple));

  // The same picture asked for again while it decodes: one decode.
  run->Clock().SetPicture(WritePicture(config, "olive2.bmp", Olive));
  const int before = run->system.OffLoopRuns();
  run->Clock().RepaintForm();
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 1);
  run->system.FinishOffLoopWork();
  EXPECT_EQ(StripCorners(*run), All(Olive));

  // The colour background: a picture still decoding never replaces it.
  run->Clock().SetPicture(WritePicture(config, "teal2.bmp", Teal));
  run->Clock().RepaintForm();
  run->Clock().SetBackgroundMode(core::BackgroundMode::Colour);
  run->Clock().RepaintForm();
  run->system.FinishOffLoopWork();
  EXPECT_EQ(StripCorners(*run), All(0x000000u));
  EXPECT_TRUE(run->system.Messages().empty());
}

TEST_F(StripPictures, TurningVerticalWhileThePictureDecodesDecodesItAgainForTheOtherShape) {
  Start(WritePicture(config, "teal.bmp", Teal));
  // Wider and taller than a strip of lamp size 16 either way: upright 19 x 99, lying 99 x 19,
  // Round(1.2 x S) by Round(6.2 x S).
  const std::string olive = WritePicture(config, "olive.bmp", Olive, 1600, 400);
  run->system.HoldOffLoopWork(true);
  run->Clock().SetPicture(olive);
  run->Clock().RepaintForm();
  const int before = run->system.OffLoopRuns();
  run->Clock().SetFlag(&core::Settings::Vertical, false);
  run->Clock().RepaintForm();
  EXPECT_EQ(run->system.OffLoopRuns(), before + 1);
  run->system.FinishOffLoopWork();
  for (const face::FaceWindow& window : run->Face().Windows()) {
    EXPECT_EQ(window.Image->Picture().Width(), 99);
    EXPECT_EQ(window.Image->Picture().Height(), 19);
    EXPECT_EQ(window.Image->Picture().Pixel(0, 0), Olive);
  }
}

TEST_F(StripPictures, AFailureThatArrivesLateIsReportedOncePerStripAndLeavesTheFaces) {
  Start(WritePicture(config, "teal.bmp", Teal));
  run->system.HoldOffLoopWork(true);
  const std::string broken = config.Path() + "/broken.bmp";
  testing_support::WriteFile(broken, {'B', 'M', 0, 0});
  run->Clock().SetPicture(broken);
  run->Clock().RepaintForm();
  run->system.Advance(1000);
  const std::string pattern = run->Clock().PrevPattern();
  // A message box waits while time runs on: its ticks do not start the repaint again.
  run->system.DuringMessage = [&](const std::string&) { run->system.Advance(1000); };
  run->system.FinishOffLoopWork();
  run->system.DuringMessage = nullptr;
  EXPECT_EQ(run->system.Messages(), std::vector<std::string>(3, platform::InvalidGraphicMessage));
  EXPECT_EQ(run->system.HeldOffLoopWork(), 0u);
  EXPECT_EQ(StripCorners(*run), All(Teal));
  EXPECT_NE(run->Clock().PrevPattern(), shell::ClockModel::AllDark()) << pattern;
}

TEST(OneWindowPicture, ALatePictureTakesTheFaceAndThePmLabelIsDrawnOnIt) {
  TempConfig config;
  config.WriteStore("Lumatick2", "\"Back\"=\"1\"\n\"Picture\"=\"" + WritePicture(config, "teal.bmp", Teal) + "\"\n");
  RunningProgram run(programs::Lumatick2Table, config, 21, 5, 37);
  run.StartAndRun(500);
  run.system.HoldOffLoopWork(true);
  run.Clock().SetPicture(WritePicture(config, "olive.bmp", Olive));
  run.Clock().RepaintForm();
  EXPECT_EQ(run.Clock().FaceImage().Picture().Pixel(0, 0), Teal);
  run.system.FinishOffLoopWork();
  const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
  EXPECT_EQ(picture.Pixel(0, 0), Olive);
  const int s = 16;
  const platform::Point pm = face::PmCorner(programs::Lumatick2Table.Face, s, true);
  // The label's black box under the PM lamp, in the olive picture.
  EXPECT_EQ(picture.Pixel(pm.X + s / 2, 2 * s + 2), 0x000000u);
  EXPECT_TRUE(run.Clock().PmLit());
}

}  // namespace
