// The whole-face repaint's background: colour, picture file, copy of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "face/FaceGeometry.h"
#include "picture/Picture.h"
#include "shell/ProgramFixture.h"
#include "support/BmpWriter.h"

namespace {

using testing_support::RunningProgram;
using testing_support::TempConfig;

constexpr std::uint32_t BtnFace = 0xC0C0C0;
constexpr std::uint32_t Teal = 0x008080;

std::string Picture(const TempConfig& config, int width, int height, std::uint32_t rgb = Teal) {
  std::string path = config.Path() + "/face.bmp";
  testing_support::WriteFile(path, testing_support::Bmp24(width, height, [rgb](int, int) { return rgb; }));
  return path;
}

TEST(Background, ColourFillsTheFaceBetweenTheLamps) {
  TempConfig config;
  config.WriteStore("Lumatick2", "\"Backgrnd\"=\"clBlue\"\n");
  RunningProgram run(programs::Lumatick2Table, config);
  run.StartAndRun(500);
  const platform::Bitmap& content = run.system.WindowContent(run.Clock().ClockForm());
  EXPECT_EQ(content.Pixel(0, 0), 0x0000FF);
  EXPECT_EQ(content.Pixel(16, 40), 0x0000FF);  // between two lamp cells' discs
}

TEST(Background, ASmallPictureShowsTheButtonFaceBeyondItAndHidesTheLampsThere) {
  TempConfig config;
  std::string path = Picture(config, 40, 30);
  config.WriteStore("Lumatick2", "\"Back\"=\"1\"\n\"Picture\"=\"" + path + "\"\n");
  RunningProgram run(programs::Lumatick2Table, config, 10, 0, 0);
  run.StartAndRun(500);
  EXPECT_TRUE(run.system.Messages().empty());
  EXPECT_EQ(run.Clock().FaceImage().Picture().Width(), 40);
  const platform::Bitmap& content = run.system.WindowContent(run.Clock().ClockForm());
  EXPECT_EQ(content.Pixel(0, 20), Teal);          // the picture left of the lamp discs
  EXPECT_EQ(content.Pixel(60, 90), BtnFace);      // beyond the picture
  EXPECT_EQ(content.Pixel(40, 88), BtnFace);      // the lamp of column 2, row 5 is not drawn
  EXPECT_EQ(content.Pixel(8, 8), 0x550000);       // a lamp inside the picture is drawn (dark)

  // Back to the colour: the loaded picture is filled and keeps its size for the run.
  run.Clock().SetBackgroundMode(core::BackgroundMode::Colour);
  run.Clock().RepaintForm();
  run.system.Flush();
  EXPECT_EQ(run.Clock().FaceImage().Picture().Width(), 40);
  EXPECT_EQ(run.system.WindowContent(run.Clock().ClockForm()).Pixel(0, 20), 0x000000u);
}

TEST(Background, EmptyPictureLoadsNothingAndSaysNothing) {
  TempConfig config;
  config.WriteStore("Lumatick", "\"Back\"=\"1\"\n");
  RunningProgram run(programs::LumatickTable, config);
  run.StartAndRun(500);
  EXPECT_TRUE(run.system.Messages().empty());
  EXPECT_EQ(run.Clock().FaceImage().Picture().Width(), face::FacePictureSide);
}

TEST(Background, LoadFailuresShowTheirMessageOncePerLoadAndTheRepaintGoesOn) {
  struct Case {
    const shell::ProgramTable* table;
    const char* file;
    const char* message;
    std::size_t perRepaint;
  } cases[] = {
      {&programs::LumatickTable, "/nonexistent/face.bmp", platform::CannotOpenMessage, 1},
      {&programs::Lumatick2Table, "/etc/hostname.txt", platform::InvalidGraphicMessage, 1},
      {&programs::Lumatick3Table, "/nonexistent/face.bmp", platform::CannotOpenMessage, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    config.WriteStore(c.table->Name, std::string("\"Back\"=\"1\"\n\"Picture\"=\"") + c.file + "\"\n");
    RunningProgram run(*c.table, config);
    // Time runs on while a message box waits; ticks must not start the repaint again.
    run.system.DuringMessage = [&](const std::string&) { run.system.Advance(1200); };
    run.StartAndRun(1100);
    run.system.DuringMessage = nullptr;
    for (const auto& message : run.system.Messages()) EXPECT_EQ(message, c.message);
    std::size_t afterStart = run.system.Messages().size();
    run.system.Advance(3000);
    EXPECT_EQ(run.system.Messages().size(), afterStart);

    // A failed load still redoes size, shape and lamps.
    run.Clock().SetHourMode(core::HourMode::TwentyFour);
    run.Clock().RepaintForm();
    EXPECT_EQ(run.system.Messages().size(), afterStart + c.perRepaint);
    EXPECT_EQ(run.Clock().PrevPattern(), std::string(25, '0'));
    if (c.table->Face.Kind == face::LayoutKind::Bcd) {
      EXPECT_EQ(run.Clock().ClockForm().ClientHeight(), 88 + 17);
    }
  }
}

TEST(Background, ScreenCopyTakesWhatLiesUnderTheFaceAndBlackOffTheScreen) {
  // The window stays shown and managed for the copy: it is only put out of sight around it.
  TempConfig config;
  config.WriteStore("Lumatick", "\"Back\"=\"2\"\n");
  RunningProgram run(programs::LumatickTable, config);
  platform::Bitmap& desktop = run.system.Desktop();
  desktop.Resize(1280, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1280; ++x) desktop.SetPixel(x, y, static_cast<std::uint32_t>((x & 0xFF) << 8 | (y & 0xFF)));
  run.StartAndRun(500);
  platform::Form& form = run.Clock().ClockForm();
  form.SetLeft(-50);
  run.system.ClearCalls();
  run.Clock().RepaintForm();
  auto calls = run.system.CallsOf("Form1");
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "OutOfSight(1)");
  EXPECT_EQ(calls[1], "OutOfSight(0)");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Hide"), 0);
  auto all = run.system.Calls();
  auto aside = std::find(all.begin(), all.end(), "Form1.OutOfSight(1)");
  ASSERT_NE(aside, all.end());
  EXPECT_EQ(*std::next(aside), "Sync");  // the screen has caught up before the copy
  EXPECT_EQ(std::next(aside, 2)->rfind("CopyScreen", 0), 0u);
  EXPECT_TRUE(run.Clock().ClockForm().Visible());
  const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
  // Pixels in the gaps between lamp columns, below the colon dots.
  EXPECT_EQ(picture.Pixel(28, 60), 0u);  // off the screen
  int sx = -50 + 68, sy = 135 + 17 + 60;
  EXPECT_EQ(picture.Pixel(68, 60), static_cast<std::uint32_t>((sx & 0xFF) << 8 | (sy & 0xFF)));
}

TEST(Background, ARefusedScreenCopyPaintsTheColourAsModeZeroSaysSoOnceAndKeepsTheMode) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig plain, refused;
    plain.WriteStore(table->Name, "\"Back\"=\"0\"\n\"Backgrnd\"=\"clBlue\"\n");
    refused.WriteStore(table->Name, "\"Back\"=\"2\"\n\"Backgrnd\"=\"clBlue\"\n");
    RunningProgram colour(*table, plain);
    colour.StartAndRun(500);
    RunningProgram copy(*table, refused);
    copy.system.RefuseScreenCopy(true);
    copy.StartAndRun(500);
    // Once the face has its size, a repaint shows the colour background's face, lamp for lamp.
    for (RunningProgram* run : {&colour, &copy}) {
      run->Clock().RepaintForm();
      run->Clock().RepaintForm();
      run->system.Flush();
    }
    EXPECT_TRUE(copy.system.WindowContent(copy.Clock().ClockForm()) == colour.system.WindowContent(colour.Clock().ClockForm()));
    EXPECT_EQ(copy.Clock().FaceImage().Picture().Pixel(0, 60), 0x0000FFu);
    EXPECT_EQ(copy.system.Messages(), std::vector<std::string>{face::ScreenCopyRefusedMessage});
    EXPECT_EQ(copy.program->Finish(), 0);
    EXPECT_NE(refused.ReadStore(table->Name).find("\"Back\"=\"2\""), std::string::npos)
        << refused.ReadStore(table->Name);
  }
}

// Where a compositing manager runs, "Clear" copies nothing: the face's background is see-through
// and everything drawn on it opaque. Lumatick3 paints no background in this mode, so its strips
// keep theirs.
TEST(Background, UnderACompositorClearIsSeeThroughWithoutACopyAndTheLampsAreOpaque) {
  struct Case {
    const shell::ProgramTable* table;
    platform::Point gap;   // face picture coordinates, between the lamps
    platform::Point lamp;  // a dark lamp's inner disc
    bool seeThrough;
  } cases[] = {
      {&programs::LumatickTable, {68, 60}, {8 + 8, 16 + 8}, true},
      {&programs::Lumatick2Table, {16, 40}, {8, 16 + 8}, true},
      {&programs::Lumatick3Table, {17, 40}, {8, 16 + 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table->Name);
    TempConfig config;
    config.WriteStore(c.table->Name, "\"Back\"=\"2\"\n");
    RunningProgram run(*c.table, config);
    run.system.SetDesktopShowsThrough(true);  // from the start on: the creation copied before
    run.system.ClearCalls();
    run.StartAndRun(1100);
    run.Clock().RepaintForm();
    run.system.Advance(1000);
    run.system.Flush();
    const auto& calls = run.system.Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) {
                return s.rfind("CopyScreen", 0) == 0 || s.find("OutOfSight") != std::string::npos;
              }),
              0);
    const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
    EXPECT_EQ(picture.Pixel(c.gap.X, c.gap.Y) == platform::SeeThroughPixel, c.seeThrough);
    EXPECT_EQ(picture.Pixel(c.lamp.X, c.lamp.Y), 0x550000u);
    EXPECT_TRUE(run.system.Messages().empty());
  }
}

TEST(Background, TheNextRepaintFollowsACompositorThatStartsOrStops) {
  for (const shell::ProgramTable* table : {&programs::LumatickTable, &programs::Lumatick2Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    config.WriteStore(table->Name, "\"Back\"=\"2\"\n");
    RunningProgram run(*table, config);
    platform::Bitmap& desktop = run.system.Desktop();
    desktop.Resize(1280, 1024, Teal);
    run.StartAndRun(500);
    const platform::Bitmap& picture = run.Clock().FaceImage().Picture();
    for (bool composited : {true, false, true}) {
      SCOPED_TRACE(composited);
      run.system.SetDesktopShowsThrough(composited);
      run.system.ClearCalls();
      run.Clock().RepaintForm();
      const auto& calls = run.system.Calls();
      bool copied = std::any_of(calls.begin(), calls.end(), [](const std::string& s) { return s.rfind("CopyScreen", 0) == 0; });
      EXPECT_EQ(copied, !composited);
      EXPECT_EQ(picture.Pixel(0, 60), composited ? platform::SeeThroughPixel : Teal);
    }
  }
}

}  // namespace

// A picture larger than the face is kept only as large as the face; under the colour background
// a larger face then shows the colour as far as the whole picture would have reached.
struct CutPictureCase {
  const shell::ProgramTable* Program;
  int PictureWidth, PictureHeight;
};

class CutPicture : public testing::TestWithParam<CutPictureCase> {};

TEST_P(CutPicture, IsKeptToTheFaceAndCoversALargerFaceUnderTheColourAsTheWholeOneWould) {
  const CutPictureCase& c = GetParam();
  TempConfig config;
  const std::string path = Picture(config, c.PictureWidth, c.PictureHeight);
  config.WriteStore(c.Program->Name, "\"Back\"=\"1\"\n\"Picture\"=\"" + path + "\"\n");
  RunningProgram run(*c.Program, config);
  run.StartAndRun(500);
  const platform::Form& form = run.Clock().ClockForm();
  const platform::Bitmap* picture = &run.Clock().FaceImage().Picture();
  EXPECT_EQ(picture->Width(), std::min(c.PictureWidth, form.ClientWidth()));
  EXPECT_EQ(picture->Height(), std::min(c.PictureHeight, form.ClientHeight()));

  run.Clock().SetBackgroundMode(core::BackgroundMode::Colour);
  run.Clock().SetLampSize(32);
  run.Clock().RepaintForm();
  run.system.Flush();
  picture = &run.Clock().FaceImage().Picture();
  EXPECT_EQ(picture->Width(), std::min(c.PictureWidth, form.ClientWidth()));
  EXPECT_EQ(picture->Height(), std::min(c.PictureHeight, form.ClientHeight()));
  EXPECT_EQ(picture->Pixel(picture->Width() - 1, picture->Height() - 1), 0x000000u);  // the colour, not the picture
}

INSTANTIATE_TEST_SUITE_P(OneWindowClocks, CutPicture,
                         testing::Values(CutPictureCase{&programs::LumatickTable, 400, 300},
                                         CutPictureCase{&programs::Lumatick2Table, 400, 300},
                                         CutPictureCase{&programs::LumatickTable, 200, 150},
                                         CutPictureCase{&programs::Lumatick2Table, 150, 200}));
