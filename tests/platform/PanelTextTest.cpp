#include <gtest/gtest.h>

#include <string>

#include "platform/Form.h"
#include "platform/Panel.h"
#include "platform/ScreenScale.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace platform {
namespace {

Font StripFont() { return Font{platform::SansFont, 8, 11, core::clYellow, false}; }

FormLayout StripWindow(int scale) {
  FormLayout window;
  window.Name = "Strip";
  window.ClientWidth = 136 * scale;
  window.ClientHeight = 17 * scale;
  return window;
}

// A strip of the clock's size (at a scale factor) showing caption, shown and painted once.
struct Strip {
  explicit Strip(const std::string& caption, int scale = 1) : form(system, StripWindow(scale)) {
    panel = &form.AddPanel("StripPanel");
    panel->SetBounds(0, 0, 136 * scale, 17 * scale);
    panel->SetColor(0x00400040);
    panel->SetFont(ScaledFont(StripFont(), scale));
    panel->SetCaption(caption);
    form.Show();
    system.Flush();
    system.ClearPaintedAreas();
  }
  headless::HeadlessWindowSystem system;
  Form form;
  Panel* panel = nullptr;
};

struct CaptionChange {
  std::string Before, After;
  int Scale = 1;
};

class PanelCaptionTest : public ::testing::TestWithParam<CaptionChange> {};

// The oracle is a strip that showed the new caption from the start.
TEST_P(PanelCaptionTest, ShowsWhatAFreshStripShowsAndPaintsLess) {
  const CaptionChange& c = GetParam();
  Strip changed(c.Before, c.Scale);
  changed.panel->SetCaption(c.After);
  changed.system.Flush();
  Strip fresh(c.After, c.Scale);
  EXPECT_EQ(changed.system.WindowContent(changed.form), fresh.system.WindowContent(fresh.form));
  int painted = 0;
  for (const Rect& area : changed.system.PaintedAreas(changed.form)) painted += area.Width();
  EXPECT_GT(painted, 0);
  EXPECT_LT(painted, 136 * c.Scale * 2 / 3) << "the changed characters, not the whole strip";
}

INSTANTIATE_TEST_SUITE_P(Seconds, PanelCaptionTest,
                         ::testing::Values(CaptionChange{"12:34:56 PM", "12:34:57 PM"},
                                           CaptionChange{"12:34:59 PM", "12:35:00 PM"},
                                           CaptionChange{"9:59:59 AM", "9:59:58 AM"},
                                           // Five characters and the half of the day at once.
                                           CaptionChange{"11:59:59 AM", "12:00:00 PM"},
                                           CaptionChange{"10:59:59 AM", "11:00:00 AM", 2},
                                           CaptionChange{"23:59:59", "00:00:00", 2},
                                           // A character the strip's face may lack, beside a changed one.
                                           CaptionChange{"12:34:56 \u2603", "12:34:57 \u2603"}));

// The same character at another place of the strip: the window system is handed the same cell,
// so the server holds one copy of each character.
TEST(PanelCaption, ADigitIsOneCellWhereverItShows) {
  Strip strip("12:34:56 PM");
  strip.panel->SetCaption("12:34:57 PM");  // a 7 in the seconds
  strip.system.Flush();
  strip.panel->SetCaption("12:37:57 PM");  // and in the minutes
  strip.system.Flush();
  const std::vector<Stamp>& cells = strip.system.StampsPut(strip.form);
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_TRUE(cells[0].Opaque());
  EXPECT_EQ(cells[0], cells[1]);
}

TEST(PanelCaption, ALongerCaptionRepaintsWhatMoved) {
  Strip changed("9:59:59 AM");
  changed.panel->SetCaption("10:00:00 AM");
  changed.system.Flush();
  Strip fresh("10:00:00 AM");
  EXPECT_EQ(changed.system.WindowContent(changed.form), fresh.system.WindowContent(fresh.form));
}

}  // namespace
}  // namespace platform
