#include <gtest/gtest.h>

#include <string>

#include "platform/Form.h"
#include "platform/Panel.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace platform {
namespace {

Font StripFont() { return Font{platform::SansFont, 8, 11, core::clYellow, false}; }

FormSpec StripWindow() {
  FormSpec window;
  window.Name = "Strip";
  window.ClientWidth = 136;
  window.ClientHeight = 17;
  return window;
}

// A strip of the clock's size showing caption, shown and painted once.
struct Strip {
  explicit Strip(const std::string& caption) : form(system, StripWindow()) {
    panel = &form.AddPanel("StripPanel");
    panel->SetBounds(0, 0, 136, 17);
    panel->SetColor(0x00400040);
    panel->SetFont(StripFont());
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
};

class PanelCaptionTest : public ::testing::TestWithParam<CaptionChange> {};

// The oracle is a strip that showed the new caption from the start.
TEST_P(PanelCaptionTest, ShowsWhatAFreshStripShowsAndPaintsLess) {
  Strip changed(GetParam().Before);
  changed.panel->SetCaption(GetParam().After);
  changed.system.Flush();
  Strip fresh(GetParam().After);
  EXPECT_EQ(changed.system.WindowContent(changed.form), fresh.system.WindowContent(fresh.form));
  int painted = 0;
  for (const Rect& area : changed.system.PaintedAreas(changed.form)) painted += area.Width();
  EXPECT_GT(painted, 0);
  EXPECT_LT(painted, 136 / 2) << "a changed character or two, not the whole strip";
}

INSTANTIATE_TEST_SUITE_P(Seconds, PanelCaptionTest,
                         ::testing::Values(CaptionChange{"12:34:56 PM", "12:34:57 PM"},
                                           CaptionChange{"12:34:59 PM", "12:35:00 PM"},
                                           CaptionChange{"9:59:59 AM", "9:59:58 AM"}));

TEST(PanelCaption, ALongerCaptionRepaintsWhatMoved) {
  Strip changed("9:59:59 AM");
  changed.panel->SetCaption("10:00:00 AM");
  changed.system.Flush();
  Strip fresh("10:00:00 AM");
  EXPECT_EQ(changed.system.WindowContent(changed.form), fresh.system.WindowContent(fresh.form));
}

}  // namespace
}  // namespace platform
