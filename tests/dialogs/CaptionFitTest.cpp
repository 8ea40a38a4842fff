// Every caption of the options windows and the picture browser, drawn in the dialog face as the
// X11 widgets draw it, keeps its ink inside its control's box.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/DialogFixture.h"
#include "platform/DialogCaptions.h"
#include "text/FontRenderer.h"
#include "programs/Tables.h"

namespace {

using platform::CaptionPlace;
using platform::Rect;
using testing_support::RunningProgram;
using testing_support::TempConfig;

// The box of the pixels that a caption drawn alone on black inks.
Rect InkOf(const CaptionPlace& place, int width, int height) {
  platform::Bitmap canvas(width, height, 0);
  platform::RenderText(canvas, place.Origin.X, place.Origin.Y, place.Font, 0xFFFFFF, nullptr, place.Text);
  Rect ink{width, height, 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (canvas.Row(y)[x] != 0) ink = Rect{std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                                            std::max(ink.Bottom, y + 1)};
  return ink;
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ")-(" + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom) + ")";
}

// Checks each caption of a window; the number of captions that had to be shrunk.
int CheckCaptions(const platform::Form& form) {
  int shrunk = 0;
  // Room around the window, so that ink past its edge is seen too.
  constexpr int Margin = 40;
  for (const auto& widget : form.Widgets()) {
    for (CaptionPlace place : platform::CaptionsOf(*widget)) {
      SCOPED_TRACE(form.Description().Name + " " + widget->Name() + " \"" + place.Text + "\" at " +
                   std::to_string(platform::FontPixelSize(place.Font)) + " px");
      if (place.Text.empty()) continue;
      EXPECT_TRUE(place.Font.Name == platform::DialogSans || place.Font.Name == platform::DialogSerif);
      if (platform::FontPixelSize(place.Font) < platform::FontPixelSize(platform::DialogFace(widget->Look().Font))) ++shrunk;
      place.Origin.X += Margin;
      place.Origin.Y += Margin;
      Rect ink = InkOf(place, form.ClientWidth() + 2 * Margin, form.ClientHeight() + 2 * Margin);
      if (ink.Empty()) {
        ADD_FAILURE() << "the caption draws nothing";
        continue;
      }
      ink = Rect{ink.Left - Margin, ink.Top - Margin, ink.Right - Margin, ink.Bottom - Margin};
      const Rect box = place.Clipped ? place.Room : place.Control;
      if (!place.Clipped) {
        EXPECT_GE(ink.Left, box.Left) << Describe(ink) << " leaves " << Describe(box);
        EXPECT_LE(ink.Right, box.Right) << Describe(ink) << " leaves " << Describe(box);
      }
      EXPECT_GE(ink.Top, box.Top) << Describe(ink) << " leaves " << Describe(box);
      EXPECT_LE(ink.Bottom, box.Bottom) << Describe(ink) << " leaves " << Describe(box);
    }
  }
  return shrunk;
}

TEST(CaptionFit, EveryCaptionOfTheOptionsWindowsAndTheBrowserStaysInItsBox) {
  for (const shell::ProgramTable* table :
       {&programs::LumatickTable, &programs::Lumatick2Table, &programs::Lumatick3Table}) {
    SCOPED_TRACE(table->Name);
    TempConfig config;
    RunningProgram run(*table, config);
    run.StartAndRun(100);
    const int shrunk = CheckCaptions(run.program->Options().Form());
    // The face was chosen so that the layouts' sizes fit nearly everywhere: only "Highlights",
    // 49 px at 10 px in a 47 px label, is drawn a size smaller.
    EXPECT_LE(shrunk, 1) << "captions drawn smaller than the layout's size";
    if (auto* browser = run.program->Picture()) {
      browser->Show();
      browser->Form().Activated();
      CheckCaptions(browser->Form());
    }
  }
}

TEST(CaptionFit, Lumatick3sSmallFontsKeepTheCaptionsInTheirBoxes) {
  TempConfig config;
  config.WriteStore("Lumatick3", "\"SmallFont\"=\"true\"\n");
  RunningProgram run(programs::Lumatick3Table, config);
  run.StartAndRun(100);
  CheckCaptions(run.program->Options().Form());
}

}  // namespace
