// The three programs on a screen twice as dense: every window and lamp twice its pixel size,
// text rendered twice as tall, and the settings exactly as at 96 dpi.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "face/FaceGeometry.h"
#include "platform/DialogCaptions.h"
#include "text/FontRenderer.h"
#include "platform/ScreenScale.h"
#include "platform/SystemColors.h"
#include "shell/ProgramFixture.h"
#include "support/BmpWriter.h"

namespace {

using testing_support::AtScale;
using testing_support::RunningProgram;
using testing_support::TempConfig;

struct ProgramCase {
  const shell::ProgramTable* table;
  const char* name;
  int width, height;  // the default face window at 96 dpi (each strip of the strip clock)
};

const ProgramCase Programs[] = {
    {&programs::LumatickTable, "Lumatick", 136, 72 + 17},
    {&programs::Lumatick2Table, "Lumatick2", 67, 99},
    {&programs::Lumatick3Table, "Lumatick3", 19, 99},
};

// Pixels of the lamp cell at corner (side s) that are not the background colour.
int LampPixels(const platform::Bitmap& face, platform::Point corner, int s, std::uint32_t background) {
  int count = 0;
  for (int y = corner.Y; y < corner.Y + s; ++y)
    for (int x = corner.X; x < corner.X + s; ++x)
      if (face.Pixel(x, y) != background) ++count;
  return count;
}

// The rows of the face that hold ink of the "PM" label: its colour ($0000FF80) blended into its
// black box, green twice the red.
bool LabelInk(std::uint32_t rgb) {
  const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return b < 0x10 && g >= 0x60 && std::abs(g - 2 * r) <= 0x30;
}

int PmLabelRows(const platform::Bitmap& face) {
  int rows = 0;
  for (int y = 0; y < face.Height(); ++y)
    for (int x = 0; x < face.Width(); ++x)
      if (LabelInk(face.Pixel(x, y))) {
        ++rows;
        break;
      }
  return rows;
}

// The same program with the same settings on a screen of 96 dpi and on one of 192.
struct SideBySide {
  explicit SideBySide(const ProgramCase& c) : at96(*c.table, config), at192(*c.table, config, AtScale{2}) {}
  TempConfig config;
  RunningProgram at96;
  RunningProgram at192;
};

TEST(Scale, FaceWindowsAndLampsAreTwiceTheirSize) {
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.name);
    SideBySide runs(c);
    RunningProgram& at96 = runs.at96;
    RunningProgram& at192 = runs.at192;
    at96.StartAndRun(1500);
    at192.StartAndRun(1500);
    const auto& windows96 = at96.Face().Windows();
    const auto& windows192 = at192.Face().Windows();
    ASSERT_EQ(windows96.size(), windows192.size());
    for (std::size_t i = 0; i < windows96.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(windows96[i].Form->ClientWidth(), c.width);
      EXPECT_EQ(windows96[i].Form->ClientHeight(), c.height);
      EXPECT_EQ(windows192[i].Form->ClientWidth(), 2 * c.width);
      EXPECT_EQ(windows192[i].Form->ClientHeight(), 2 * c.height);
      // The rounded shape follows the window, with corners twice as large.
      ASSERT_TRUE(windows192[i].Form->Shape());
      EXPECT_EQ(*windows192[i].Form->Shape(),
                platform::Region::RoundRect(0, 0, 2 * c.width, 2 * c.height, 32, 32));
    }
    // The first lamp of the first window, drawn with a cell of 2 S: about four times the pixels.
    const auto background = platform::ToRgb(at96.Clock().Settings().Backgrnd);
    const face::FaceLayout& layout = c.table->Face;
    const int lamp96 = LampPixels(windows96[0].Image->Picture(), face::CellCorner(layout, 0, 0, 16, true), 16, background);
    const int lamp192 =
        LampPixels(windows192[0].Image->Picture(), face::CellCorner(layout, 0, 0, 32, true), 32, background);
    EXPECT_GT(lamp96, 100);
    EXPECT_GE(lamp192, 4 * lamp96 * 9 / 10);
    EXPECT_LE(lamp192, 4 * lamp96 * 11 / 10);
    // The "PM" label is rendered at twice its size: its ink twice as tall, within a pixel each way.
    if (layout.HasPmLamp) {
      const int rows96 = PmLabelRows(windows96[0].Image->Picture());
      const int rows192 = PmLabelRows(windows192[0].Image->Picture());
      EXPECT_GT(rows96, 2);
      EXPECT_GE(rows192, 2 * rows96 - 2);
      EXPECT_LE(rows192, 2 * rows96 + 2);
    }
    // The digital strip's text is rendered twice as large.
    if (platform::Panel* strip = at192.StripPanel()) {
      EXPECT_EQ(strip->Height(), 34);
      EXPECT_EQ(platform::FontPixelSize(strip->Font()), 2 * platform::FontPixelSize(at96.StripPanel()->Font()));
    }
  }
}

TEST(Scale, OptionsWindowAndBrowserAreTwiceTheirSizeWithCaptionsTwiceAsTall) {
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.name);
    SideBySide runs(c);
    RunningProgram& at96 = runs.at96;
    RunningProgram& at192 = runs.at192;
    const platform::Form& options96 = at96.program->Options().Form();
    const platform::Form& options192 = at192.program->Options().Form();
    EXPECT_EQ(options192.ClientWidth(), 2 * options96.ClientWidth());
    EXPECT_EQ(options192.ClientHeight(), 2 * options96.ClientHeight());
    ASSERT_EQ(options96.Widgets().size(), options192.Widgets().size());
    int captions = 0;
    for (std::size_t i = 0; i < options96.Widgets().size(); ++i) {
      const platform::Widget& widget96 = *options96.Widgets()[i];
      const platform::Widget& widget192 = *options192.Widgets()[i];
      SCOPED_TRACE(widget96.Name());
      EXPECT_EQ(widget192.Bounds(), platform::Scaled(widget96.Bounds(), 2));
      const auto places96 = platform::CaptionsOf(widget96);
      const auto places192 = platform::CaptionsOf(widget192);
      ASSERT_EQ(places96.size(), places192.size());
      for (std::size_t k = 0; k < places96.size(); ++k) {
        // The line box rounds ascent and descent up on its own: twice as tall within 2 pixels.
        const int tall96 = platform::LineHeight(places96[k].Font);
        const int tall192 = platform::LineHeight(places192[k].Font);
        EXPECT_GE(tall192, 2 * tall96 - 2) << places96[k].Text;
        EXPECT_LE(tall192, 2 * tall96 + 1) << places96[k].Text;
        // Where it fitted at 96 dpi it fits at twice the size: no shrinking by more than a pixel.
        EXPECT_GE(platform::FontPixelSize(places192[k].Font), 2 * platform::FontPixelSize(places96[k].Font) - 1)
            << places96[k].Text;
        ++captions;
      }
    }
    EXPECT_GT(captions, 10);
    if (at96.program->Picture()) {
      const platform::Form& browser96 = at96.program->Picture()->Form();
      const platform::Form& browser192 = at192.program->Picture()->Form();
      EXPECT_EQ(browser192.ClientWidth(), 2 * browser96.ClientWidth());
      EXPECT_EQ(browser192.ClientHeight(), 2 * browser96.ClientHeight());
    }
  }
}

TEST(Scale, TheStartPictureCoversTheWholeFaceOfLargeLamps) {
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    config.WriteStore(c.name, "\"LEDSize\"=\"64\"\n");
    RunningProgram run(*c.table, config, AtScale{2});
    run.StartAndRun(1500);
    for (const face::FaceWindow& window : run.Face().Windows()) {
      EXPECT_GE(window.Image->Picture().Width(), window.Image->Width());
      EXPECT_GE(window.Image->Picture().Height(), window.Image->Height());
    }
  }
}

TEST(Scale, APictureIsShownAtItsOwnSize) {
  // A 40 x 30 picture: pixel for pixel on a face of twice the size, as at 96 dpi.
  for (const ProgramCase& c : Programs) {
    SCOPED_TRACE(c.name);
    TempConfig config;
    const std::string path = config.Path() + "/teal.bmp";
    testing_support::WriteFile(path, testing_support::Bmp24(40, 30, [](int, int) { return 0x008080u; }));
    config.WriteStore(c.name, "\"Back\"=\"1\"\n\"Picture\"=\"" + path + "\"\n");
    RunningProgram run(*c.table, config, AtScale{2});
    run.StartAndRun(1500);
    ASSERT_TRUE(run.system.Messages().empty()) << run.system.Messages().front();
    // Not enlarged to 80 x 60; a face narrower than the picture keeps the part it shows.
    for (const face::FaceWindow& window : run.Face().Windows()) {
      EXPECT_EQ(window.Form->ClientWidth(), 2 * c.width);
      EXPECT_EQ(window.Image->Picture().Width(), std::min(40, 2 * c.width));
      EXPECT_EQ(window.Image->Picture().Height(), 30);
      EXPECT_EQ(window.Image->Picture().Pixel(0, 0), 0x008080u);
    }
  }
}

TEST(Scale, SettingsWrittenAtExitAreTheSameAsAt96DpiAndTheDragFollowsThePointer) {
  const char* stores[] = {"", "\"LEDSize\"=\"21\"\n\"UpperDisplay\"=\"false\"\n\"Seconds\"=\"false\"\n"};
  for (const ProgramCase& c : Programs) {
    for (const char* store : stores) {
      SCOPED_TRACE(std::string(c.name) + " " + store);
      std::string written[2];
      for (int factor : {1, 2}) {
        TempConfig config;
        config.WriteStore(c.name, store);
        RunningProgram run(*c.table, config, AtScale{factor});
        run.StartAndRun(1500);
        platform::Form& form = run.Clock().ClockForm();
        const int left = form.Left(), top = form.Top();
        // Pressed inside the window, moved by (37, 11) on the screen.
        const platform::Point from{left + 5, top + 5};
        form.MouseDown(platform::MouseButton::Left, {5, 5}, from);
        form.MouseMove({42, 16}, {from.X + 37, from.Y + 11});
        form.MouseUp(platform::MouseButton::Left, {42, 16}, {from.X + 37, from.Y + 11});
        EXPECT_EQ(form.Left(), left + 37);
        EXPECT_EQ(form.Top(), top + 11);
        EXPECT_EQ(run.program->Finish(), 0);
        written[factor - 1] = config.ReadStore(c.name);
      }
      EXPECT_NE(written[0].find("\"CWide\""), std::string::npos);
      EXPECT_EQ(written[1], written[0]);
    }
  }
}

}  // namespace
