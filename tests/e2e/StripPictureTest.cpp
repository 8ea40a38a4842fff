// A picture background on the three strips of Lumatick3: decoded away from the event loop and
// shown on every strip; the program still ends at once, with its settings saved.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "Harness.h"
#include "support/BmpWriter.h"

namespace e2e {
namespace {

TEST(StripPicture, ThePictureShowsOnEveryStripAndTheProgramEndsOnSigterm) {
  Desktop desktop;
  ConfigHome config;
  const std::string picture = config.Path() + "/teal.bmp";
  testing_support::WriteFile(picture, testing_support::Bmp24(400, 400, [](int, int) { return 0x008080u; }));
  config.WriteStore("Lumatick3", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick3]\n\"Back\"=\"1\"\n"
                                 "\"Picture\"=\"" + picture + "\"\n");
  auto process = Process::Launch("Lumatick3", config);
  for (const char* strip : {"form1", "form2", "form3"}) {
    SCOPED_TRACE(strip);
    auto window = desktop.WaitForWindow(process->Pid(), strip);
    ASSERT_TRUE(window);
    // The left edge of a strip at the middle of its length lies between the lamp discs.
    EXPECT_TRUE(Desktop::WaitUntil([&] {
      const Box box = desktop.Geometry(*window);
      return box.Width == 19 && desktop.ScreenPixel(box.Left, box.Top + 50) == 0x008080u;
    })) << std::hex << desktop.ScreenPixel(desktop.Geometry(*window).Left, desktop.Geometry(*window).Top + 50);
  }
  process->Signal(SIGTERM);
  EXPECT_EQ(process->WaitExit(), 0);
  auto text = config.ReadStore("Lumatick3");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"Picture\"=\"" + picture + "\""), std::string::npos) << *text;
}

}  // namespace
}  // namespace e2e
