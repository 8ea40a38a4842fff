// Under XWayland the desktop cannot be read: the desktop copy background gives way to the colour
// background, and the program starts, shows its lamps and saves as anywhere else. Runs under
// mutter's Wayland session (scripts/with-xserver --wm mutter-wayland, its own registration).
#include <signal.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Harness.h"

namespace e2e {
namespace {

TEST(XWayland, TheDesktopCopyBackgroundFallsBackToTheColourAndTheProgramSaves) {
  if (!RunsUnder({"mutter-wayland"})) GTEST_SKIP() << "runs under scripts/with-xserver --wm mutter-wayland";
  Desktop desktop;
  for (const char* program : {"Lumatick", "Lumatick2"}) {
    SCOPED_TRACE(program);
    ConfigHome config;
    config.WriteStore(program, std::string("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\") + program +
                                   "]\r\n\"Back\"=\"2\"\r\n\"Backgrnd\"=\"clBlue\"\r\n");
    auto process = Process::Launch(program, config);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    // The one message of the run: a second window of the program.
    EXPECT_EQ(desktop.WaitForWindows(process->Pid(), 2).size(), 2u);
    // The face: the blue background with dark lamps on it.
    std::set<std::uint32_t> colours;
    EXPECT_TRUE(Desktop::WaitUntil([&] {
      Box box = desktop.Geometry(*clock);
      Pixels face = desktop.WindowArea(*clock, Box{0, 0, box.Width, box.Height});
      colours = std::set<std::uint32_t>(face.Data.begin(), face.Data.end());
      return colours.count(0x0000FF) && colours.size() > 2;
    })) << colours.size() << " colours";
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
    process->Signal(SIGTERM);
    EXPECT_EQ(process->WaitExit(), 0);
    std::optional<std::string> store = config.ReadStore(program);
    ASSERT_TRUE(store);
    EXPECT_NE(store->find("\"Back\"=\"2\""), std::string::npos) << *store;
    EXPECT_NE(store->find("\"Left\"=\"280\""), std::string::npos) << *store;
  }
}

}  // namespace
}  // namespace e2e
