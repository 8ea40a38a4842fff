// Under sway (headless, the clocks on its Xwayland), which refuses every move a client asks for
// without a reply: the place saved is the place shown, also after a drag.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Harness.h"

namespace e2e {
namespace {

TEST(Sway, AClockDraggedIsSavedWhereItShows) {
  if (!RunsUnder({"sway"})) GTEST_SKIP() << "for sway (scripts/with-xserver --wm sway)";
  for (const char* program : {"Lumatick", "Lumatick2"}) {
    SCOPED_TRACE(program);
    Desktop desktop;
    ConfigHome config;
    auto process = Process::Launch(program, config);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1500ms);  // placed by sway, past the first tick
    Box before = desktop.Geometry(*clock);
    desktop.Drag(before.Left + 10, before.Top + 40, before.Left + 60, before.Top + 80);
    std::this_thread::sleep_for(1000ms);  // the moves unanswered, the place read back
    Box shown = desktop.Geometry(*clock);
    process->Signal(SIGTERM);
    ASSERT_EQ(process->WaitExit(), 0);
    std::string store = config.ReadStore(program).value_or("");
    EXPECT_EQ(StoredValue(store, "Left"), std::to_string(shown.Left)) << store;
    EXPECT_EQ(StoredValue(store, "Top"), std::to_string(shown.Top)) << store;
  }
}

}  // namespace
}  // namespace e2e
