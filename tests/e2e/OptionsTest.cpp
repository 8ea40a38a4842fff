// The options window on a real display: opened by the right button, its controls clicked and
// typed into at the places of the window's layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "Harness.h"
#include "support/BmpWriter.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

struct Point {
  int X, Y;
};

// Places in the BCD clock's options window (client coordinates): the middle of each control.
constexpr Point SecondsBox{8 + 8, 120 + 8};
constexpr Point HideBox{8 + 8, 136 + 8};
constexpr Point RedrawPanel{160 + 24, 92 + 8};
constexpr Point ExitPanel{104 + 20, 162 + 8};
constexpr Point PictureEdit{8 + 100, 222 + 12};
constexpr Point SizeText{174 + 8, 155 + 13};  // left of the spin box's arrows
constexpr Point BrowseButton{104 + 40, 200 + 8};
// In the picture browser: the first line of the file list (8, 136, 145 x 97).
constexpr Point FirstFile{8 + 40, 136 + 10};
// "Bitmap", the middle of the three rows that share the "Background" group (8, 160, 89 x 57)
// under its caption line.
constexpr Point BitmapChoice{8 + 30, 160 + 31};

// A running clock with its options window opened by a right click on the face.
class OptionsWindowTest : public ::testing::Test {
 protected:
  void Open(const std::string& program, const std::string& instance, const std::string& store = "") {
    if (!store.empty()) config.WriteStore(program, StoreText(program, store));
    process = Process::Launch(program, config);
    auto found = desktop.WaitForWindow(process->Pid(), "form1");
    ASSERT_TRUE(found);
    clock = *found;
    std::this_thread::sleep_for(1200ms);  // past the first tick's repaint
    found = desktop.OpenOptions(process->Pid(), clock, instance);
    ASSERT_TRUE(found);
    options = *found;
    std::this_thread::sleep_for(500ms);  // drawn and focused
  }
  void ClickOptions(Point at) const {
    Box window = desktop.Geometry(options);
    desktop.Click(window.Left + at.X, window.Top + at.Y);
    std::this_thread::sleep_for(150ms);
  }
  // The program's window with this title, once it is viewable.
  std::optional<Window> WaitForTitled(const std::string& title) const {
    return desktop.WaitForWindowNamed(process->Pid(), title);
  }
  std::optional<XSizeHints> SizeHints() const {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(desktop.X(), options, &hints, &supplied)) return std::nullopt;
    return hints;
  }

  Desktop desktop;
  ConfigHome config;
  std::unique_ptr<Process> process;
  Window clock = 0;
  Window options = 0;
};

TEST_F(OptionsWindowTest, TheRightButtonOpensItWithItsCaptionAndFrame) {
  struct Case {
    const char* program;
    const char* instance;
    const char* caption;
    bool fixedSize;
  } cases[] = {{"Lumatick", "form3", "Pipwatch Options V1.7", true},
               {"Lumatick2", "form3", "Lumatick Options V1.7", true},
               {"Lumatick3", "form4", "Stripwick", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Open(c.program, c.instance);
    if (HasFatalFailure()) return;
    EXPECT_EQ(desktop.WindowName(options), c.caption);
    EXPECT_TRUE(desktop.HasWmState(options, "_NET_WM_STATE_SKIP_TASKBAR"));
    Window owner = 0;
    EXPECT_FALSE(XGetTransientForHint(desktop.X(), options, &owner) && owner != 0);
    auto hints = SizeHints();
    ASSERT_TRUE(hints);
    bool fixed = (hints->flags & PMinSize) && (hints->flags & PMaxSize) && hints->min_width == hints->max_width &&
                 hints->min_height == hints->max_height;
    EXPECT_EQ(fixed, c.fixedSize);
    if (c.fixedSize) {
      EXPECT_EQ(desktop.Geometry(options).Width, 215);
      EXPECT_EQ(desktop.Geometry(options).Height, 251);
    }
    process.reset();
  }
}

TEST_F(OptionsWindowTest, SecondsOffNarrowsTheFace) {
  Open("Lumatick", "form3", "\"Left\"=\"600\"\n\"Top\"=\"500\"\n");
  ASSERT_EQ(desktop.Geometry(clock).Width, 136);
  ClickOptions(SecondsBox);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.Geometry(clock).Width == 104; }, 2000ms))
      << desktop.Geometry(clock).Width;
}

TEST_F(OptionsWindowTest, ATypedPicturePathShowsAfterBitmapAndRedrawAndExitSavesIt) {
  std::string picture = config.Path() + "/teal.bmp";
  testing_support::WriteFile(picture, testing_support::Bmp24(200, 200, [](int, int) { return 0x008080u; }));
  Open("Lumatick", "form3", "\"Left\"=\"600\"\n\"Top\"=\"500\"\n");
  // Left of the first lamp column, below the strip: the background shows there.
  auto background = [&] {
    Box face = desktop.Geometry(clock);
    return desktop.ScreenPixel(face.Left + 4, face.Top + 17 + 40);
  };
  ASSERT_EQ(background(), 0x000000u);

  ClickOptions(PictureEdit);
  desktop.WaitFocused(options);  // the path goes into the picture box
  desktop.Type(picture);
  ClickOptions(BitmapChoice);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(background(), 0x000000u) << "the picture showed before the repaint";
  ClickOptions(RedrawPanel);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return background() == 0x008080u; }, 2000ms)) << std::hex << background();

  ClickOptions(ExitPanel);
  EXPECT_EQ(process->WaitExit(), 0);
  auto text = config.ReadStore("Lumatick");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"Picture\"=\"" + picture + "\""), std::string::npos) << *text;
  EXPECT_NE(text->find("\"Back\"=\"1\""), std::string::npos) << *text;
}

// A key of the test's server that types the Compose key while it lives (a keyboard of the
// server has none).
class ComposeKey {
 public:
  explicit ComposeKey(Display* display) : display_(display) {
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display_, &first, &last);
    KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
    for (int code = last; code >= first && map; --code) {
      bool unused = true;
      for (int i = 0; i < perCode; ++i) unused = unused && map[(code - first) * perCode + i] == NoSymbol;
      if (unused) {
        code_ = code;
        break;
      }
    }
    if (map) XFree(map);
    if (code_) Bind(XK_Multi_key);
  }
  ~ComposeKey() {
    if (code_) Bind(NoSymbol);
  }
  bool Bound() const { return code_ != 0; }

 private:
  void Bind(KeySym symbol) {
    XChangeKeyboardMapping(display_, code_, 1, &symbol, 1);
    XSync(display_, False);
  }
  Display* display_;
  int code_ = 0;
};

// The toolkit's fonts and input method are closed when the last dialog closes: an options
// window opened after that takes typed text, a Compose sequence among it, in each program.
TEST_F(OptionsWindowTest, AnOptionsWindowOpenedAgainTakesATypedAndComposedPicturePath) {
  const ComposeKey compose(desktop.X());
  ASSERT_TRUE(compose.Bound()) << "no free key for the Compose key";
  const struct {
    const char* program;
    const char* instance;
  } cases[] = {{"Lumatick", "form3"}, {"Lumatick2", "form3"}, {"Lumatick3", "form4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Open(c.program, c.instance);
    if (HasFatalFailure()) return;
    desktop.Close(options);
    ASSERT_TRUE(desktop.WaitClosed(options, 3000ms)) << "it did not close";
    std::this_thread::sleep_for(300ms);  // past the closing's clean-up
    auto again = desktop.OpenOptions(process->Pid(), clock, c.instance);
    ASSERT_TRUE(again) << "the options window did not show again";
    options = *again;
    std::this_thread::sleep_for(500ms);
    const std::string typed = config.Path() + "/Typed-again_";
    ClickOptions(PictureEdit);
    desktop.WaitFocused(options);
    desktop.Type(typed);
    desktop.Key("Multi_key");
    desktop.Key("apostrophe");
    desktop.Key("e");
    desktop.Type(".bmp");
    ClickOptions(ExitPanel);
    EXPECT_EQ(process->WaitExit(), 0);
    auto text = config.ReadStore(c.program);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"Picture\"=\"" + typed + "\xC3\xA9.bmp\""), std::string::npos) << *text;  // é
    process.reset();
  }
}

TEST_F(OptionsWindowTest, ATypedSizeCountsUntilTheBoxLosesTheFocus) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {{"40", "32"}, {"ab", "4"}, {" 20", "20"}, {"$14", "20"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open("Lumatick", "form3", "\"Left\"=\"600\"\n\"Top\"=\"500\"\n");
    if (HasFatalFailure()) return;
    ClickOptions(SizeText);
    desktop.WaitFocused(options);  // the keys go into the size box
    desktop.Key("End");
    desktop.Key("BackSpace");
    desktop.Key("BackSpace");
    desktop.Type(c.typed);
    ClickOptions(PictureEdit);  // the focus leaves the size box
    ClickOptions(ExitPanel);
    EXPECT_EQ(process->WaitExit(), 0);
    auto text = config.ReadStore("Lumatick");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(std::string("\"LEDSize\"=\"") + c.stored + "\""), std::string::npos) << *text;
    process.reset();
  }
}

TEST_F(OptionsWindowTest, ADoubleClickedFileOfTheBrowserBecomesThePicturePath) {
  std::string picture = config.Path() + "/teal.bmp";
  testing_support::WriteFile(picture, testing_support::Bmp24(8, 8, [](int, int) { return 0x008080u; }));
  Open("Lumatick", "form3", "\"DriveStr\"=\"/\"\n\"DirectoryStr\"=\"" + config.Path() + "\"\n");
  if (HasFatalFailure()) return;
  ClickOptions(BrowseButton);
  auto browser = desktop.WaitForWindow(process->Pid(), "form4", 3000ms);
  ASSERT_TRUE(browser);
  std::this_thread::sleep_for(500ms);
  Box lists = desktop.Geometry(*browser);
  desktop.Click(lists.Left + FirstFile.X, lists.Top + FirstFile.Y);
  desktop.Click(lists.Left + FirstFile.X, lists.Top + FirstFile.Y);
  EXPECT_TRUE(desktop.WaitClosed(*browser, 2000ms)) << "the browser stayed open";

  ClickOptions(ExitPanel);
  EXPECT_EQ(process->WaitExit(), 0);
  auto text = config.ReadStore("Lumatick");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"Picture\"=\"" + picture + "\""), std::string::npos) << *text;
  EXPECT_NE(text->find("\"DirectoryStr\"=\"" + config.Path() + "\""), std::string::npos) << *text;
}

// Lumatick3's "Browse": the open dialog takes a typed name as it is, new or existing, relative
// to the folder it shows (the program's current one) or absolute, adds ".bmp" to a name
// without an extension, and changes nothing when cancelled.
TEST_F(OptionsWindowTest, TheOpenDialogTakesTypedNamesAndCancelKeepsThePath) {
  constexpr Point Browse3{104 + 40, 200 + 8};
  constexpr Point Exit3{104 + 20, 162 + 8};
  std::filesystem::create_directories(config.Path() + "/pics");
  struct Case {
    std::string typed;
    std::string key;       // ends the dialog: "Return" confirms, "Escape" cancels
    std::string expected;  // Picture afterwards
  } cases[] = {
      {"newpic", "Return", std::filesystem::current_path().string() + "/newpic.bmp"},
      {config.Path() + "/pics/green", "Return", config.Path() + "/pics/green.bmp"},
      {config.Path() + "/pics/../pics/teal.BMP", "Return", config.Path() + "/pics/teal.BMP"},
      {"cancelled", "Escape", "/kept/old.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Open("Lumatick3", "form4", "\"Picture\"=\"/kept/old.bmp\"\n");
    if (HasFatalFailure()) return;
    ClickOptions(Browse3);
    auto dialog = WaitForTitled("Open");
    ASSERT_TRUE(dialog) << "no open dialog";
    desktop.WaitManaged(*dialog);
    std::this_thread::sleep_for(300ms);
    desktop.WaitFocused(*dialog);  // the typed name goes into it
    desktop.Type(c.typed);
    desktop.Key(c.key);
    EXPECT_TRUE(desktop.WaitClosed(*dialog, 2000ms)) << "the dialog stayed open";
    ClickOptions(Exit3);
    EXPECT_EQ(process->WaitExit(), 0);
    auto text = config.ReadStore("Lumatick3");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("\"Picture\"=\"" + c.expected + "\""), std::string::npos) << *text;
    process.reset();
  }
}

TEST_F(OptionsWindowTest, HideRemovesAndRestoresTheTaskbarEntry) {
  Open("Lumatick", "form3", "\"Hide\"=\"true\"\n");
  EXPECT_TRUE(desktop.HasWmState(clock, "_NET_WM_STATE_SKIP_TASKBAR"));
  ClickOptions(HideBox);
  if (RunsUnder({"fvwm"})) {
    ClickOptions(HideBox);
    EXPECT_TRUE(desktop.Viewable(clock));
    EXPECT_FALSE(process->WaitExit(0ms)) << "the program ended";
    GTEST_SKIP() << "fvwm's default configuration takes _NET_WM_STATE_SKIP_TASKBAR from the first map only and "
                    "ignores requests to change it";
  }
  EXPECT_TRUE(Desktop::WaitUntil([&] { return !desktop.HasWmState(clock, "_NET_WM_STATE_SKIP_TASKBAR"); }));
  ClickOptions(HideBox);
  EXPECT_TRUE(Desktop::WaitUntil([&] { return desktop.HasWmState(clock, "_NET_WM_STATE_SKIP_TASKBAR"); }));
}

}  // namespace
}  // namespace e2e
