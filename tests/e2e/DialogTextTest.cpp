// Texts the dialog face lacks are drawn in a face that has them. A Japanese file name in the
// picture browser (Lumatick, Lumatick2) and in the open dialog (Lumatick3): two names of as many
// characters must look different, where characters the face lacks would all be the same box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "Harness.h"
#include "support/BmpWriter.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Whether fontconfig knows a face with these characters (U+65E5 U+672C U+5199 U+771F).
bool AFaceHasJapanese() {
  FILE* list = popen("fc-list ':charset=65e5 672c 5199 771f' family 2>/dev/null", "r");
  if (list == nullptr) return false;
  char line[256];
  const bool any = fgets(line, sizeof line, list) != nullptr;
  pclose(list);
  return any;
}

enum class Chooser { PictureBrowser, OpenDialog };

struct Case {
  const char* Program;
  const char* OptionsInstance;
  Chooser Kind;
};

// Each program's options window and the chooser its "Browse" opens.
const Case Programs[] = {
    {"Lumatick", "form3", Chooser::PictureBrowser},
    {"Lumatick2", "form3", Chooser::PictureBrowser},
    {"Lumatick3", "form4", Chooser::OpenDialog},
};

constexpr int BrowseX = 104 + 40, BrowseY = 200 + 8;  // "Browse" in every options window
// The picture browser's file list; the open dialog's list of folders and files.
constexpr Box BrowserFileList{8, 136, 145, 97};
constexpr Box OpenDialogList{8, 34, 364, 188};

// The list that shows the one picture in folder, as the program draws it.
std::optional<Pixels> ListShowing(const Case& c, const ConfigHome& config, const std::string& folder) {
  Desktop desktop;
  config.WriteStore(c.Program, std::string("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\") + c.Program +
                                   "]\n\"DriveStr\"=\"/\"\n\"DirectoryStr\"=\"" + folder + "\"\n");
  auto process = Process::Launch(c.Program, config);
  std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
  if (!clock) return std::nullopt;
  std::this_thread::sleep_for(1200ms);
  std::optional<Window> options = desktop.OpenOptions(process->Pid(), *clock, c.OptionsInstance);
  if (!options) return std::nullopt;
  std::this_thread::sleep_for(500ms);
  const Box window = desktop.Geometry(*options);
  desktop.Click(window.Left + BrowseX, window.Top + BrowseY);
  std::optional<Window> chooser;
  Desktop::WaitUntil(
      [&] {
        for (Window w : desktop.ClientWindows(process->Pid())) {
          if (!desktop.Viewable(w)) continue;
          if (c.Kind == Chooser::PictureBrowser ? desktop.WmInstance(w) == "form4" : desktop.WindowName(w) == "Open")
            chooser = w;
        }
        return chooser.has_value();
      },
      3000ms);
  if (!chooser) return std::nullopt;
  desktop.WaitManaged(*chooser);
  std::this_thread::sleep_for(300ms);
  if (c.Kind == Chooser::OpenDialog) {  // it opens in the current folder: the folder is typed
    desktop.WaitFocused(*chooser);
    desktop.Type(folder);
    desktop.Key("Return");
  }
  std::this_thread::sleep_for(500ms);
  return desktop.WindowArea(*chooser, c.Kind == Chooser::PictureBrowser ? BrowserFileList : OpenDialogList);
}

bool Uniform(const Pixels& pixels) {
  for (std::uint32_t pixel : pixels.Data)
    if (pixel != pixels.Data.front()) return false;
  return true;
}

TEST(DialogText, AJapaneseFileNameIsDrawnInAFaceThatHasItsCharacters) {
  if (!AFaceHasJapanese()) GTEST_SKIP() << "no face with Japanese characters is installed (fonts-noto-cjk)";
  for (const Case& c : Programs) {
    SCOPED_TRACE(c.Program);
    ConfigHome config;
    std::optional<Pixels> shown[2];
    const char* names[2] = {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "\xE5\x86\x99\xE7\x9C\x9F.bmp"};  // 日本, 写真
    for (int i = 0; i < 2; ++i) {
      const std::string folder = config.Path() + "/pictures" + std::to_string(i);
      fs::create_directories(folder);
      testing_support::WriteFile(folder + "/" + names[i], testing_support::Bmp24(4, 4, [](int, int) { return 0x008080u; }));
      shown[i] = ListShowing(c, config, folder);
      ASSERT_TRUE(shown[i]) << "the list was not shown";
      EXPECT_FALSE(Uniform(*shown[i])) << "nothing drawn for " << names[i];
    }
    EXPECT_NE(shown[0]->Data, shown[1]->Data) << "two different names look the same: boxes for what the face lacks";
  }
}

// How many pixels of two pictures of one size differ (all of them when the sizes differ).
std::size_t DifferingPixels(const Pixels& a, const Pixels& b) {
  if (a.Width != b.Width || a.Height != b.Height) return std::max(a.Data.size(), b.Data.size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < a.Data.size(); ++i) count += a.Data[i] != b.Data[i] ? 1 : 0;
  return count;
}

// What the dialogs held is given back when the last one closes (the pages of the font files):
// a dialog shown again must look as it did, text and all.
// A caret or the focus frame may show elsewhere: a hundredth of the pixels may differ, where a
// text drawn wrong or not at all changes far more.
TEST(DialogText, AnOptionsWindowOpenedAgainAfterItClosedLooksTheSame) {
  for (const Case& c : Programs) {
    SCOPED_TRACE(c.Program);
    ConfigHome config;
    Desktop desktop;
    auto process = Process::Launch(c.Program, config);
    std::optional<Window> clock = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(clock);
    std::this_thread::sleep_for(1200ms);
    std::optional<Pixels> shown[2];
    for (auto& pixels : shown) {
      std::optional<Window> options = desktop.OpenOptions(process->Pid(), *clock, c.OptionsInstance);
      ASSERT_TRUE(options) << "the options window did not show";
      std::this_thread::sleep_for(500ms);
      const Box area = desktop.Geometry(*options);
      pixels = desktop.WindowArea(*options, Box{0, 0, area.Width, area.Height});
      desktop.Close(*options);
      ASSERT_TRUE(desktop.WaitClosed(*options, 3000ms)) << "it did not close";
      std::this_thread::sleep_for(300ms);  // past the closing's clean-up
    }
    ASSERT_FALSE(Uniform(*shown[0])) << "nothing drawn";
    const std::size_t allowed = shown[0]->Data.size() / 100;
    EXPECT_LE(DifferingPixels(*shown[1], *shown[0]), allowed) << "the second showing against the first";
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
  }
}

}  // namespace
}  // namespace e2e
