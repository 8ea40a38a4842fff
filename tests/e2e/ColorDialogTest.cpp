// The colour dialog of a colour button: a number typed into a channel is kept within 0 to 255
// as it is typed, and the colour confirmed is the one shown.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

// The right ends of the green and blue fields of the colour dialog.
constexpr int FieldRight = 180 + 44, GreenY = 38 + 12, BlueY = 68 + 12;

TEST(ColorDialog, ChannelsTypedOutOfRangeAreKeptWithin0To255) {
  struct Case {
    const char* Program;
    const char* OptionsInstance;
  } cases[] = {{"Lumatick", "form3"}, {"Lumatick2", "form3"}, {"Lumatick3", "form4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    Desktop desktop;
    ConfigHome config;
    // LED Inner on is red ($000000FF) by default.
    auto process = Process::Launch(c.Program, config);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1200ms);
    std::optional<Window> options = desktop.OpenOptions(process->Pid(), *clock, c.OptionsInstance);
    ASSERT_TRUE(options);
    std::this_thread::sleep_for(500ms);
    const Box window = desktop.Geometry(*options);
    desktop.Click(window.Left + LedInnerOnX, window.Top + LedInnerOnY);
    std::optional<Window> dialog = desktop.WaitForWindowNamed(process->Pid(), "Color");
    ASSERT_TRUE(dialog) << "no colour dialog";
    // Placed (the window manager may still move it once it is mapped) and given the keyboard:
    // the clicks and keys below go into its fields.
    desktop.WaitManaged(*dialog);
    std::this_thread::sleep_for(300ms);
    desktop.WaitFocused(*dialog);
    const Box box = desktop.Geometry(*dialog);
    for (const auto& [y, typed] : {std::pair{GreenY, "99999"}, std::pair{BlueY, "-"}}) {
      desktop.Click(box.Left + FieldRight, box.Top + y);
      for (int i = 0; i < 4; ++i) desktop.Key("BackSpace");
      desktop.Type(typed);
    }
    desktop.Key("Return");  // OK
    EXPECT_TRUE(Desktop::WaitUntil([&] { return !desktop.Viewable(*dialog); }, 2000ms)) << "the dialog stayed open";
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(c.Program);
    ASSERT_TRUE(store);
    // Red 255 kept, green 99999 kept as 255, blue - (below 0) as 0: yellow.
    EXPECT_NE(store->find("\"LEDOnIn\"=\"clYellow\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
