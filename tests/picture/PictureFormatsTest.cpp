// The one table of picture formats: what the loader decodes, what the dialogs and help offer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "picture/PictureFormats.h"

namespace {

using platform::PictureFormat;

// What counts is the text after the last dot of the last path component: a.bmp.txt is judged by
// txt, and the dot in /p/my.bmp/clock belongs to a directory. The empty format in the unknown rows
// is a filler, as it is compared just when a row is found.
TEST(PictureFormats, TheExtensionChoosesTheFormatWithoutRegardToCase) {
  struct Case {
    const char* path;
    bool known;
    PictureFormat format;
  } cases[] = {
      {"/p/a.bmp", true, PictureFormat::Bmp},   {"/p/a.BMP", true, PictureFormat::Bmp},
      {"a.png", true, PictureFormat::Png},      {"a.Jpg", true, PictureFormat::Jpeg},
      {"a.JPEG", true, PictureFormat::Jpeg},    {"a.gif", false, {}},
      {"/p/my.bmp/clock", false, {}},           {"/p/clock", false, {}},
      {"a.bmp.txt", false, {}},                 {"a.", false, {}},
  };
  for (const Case& c : cases) {
    const platform::PictureFormatRow* row = platform::PictureFormatOf(c.path);
    ASSERT_EQ(row != nullptr, c.known) << c.path;
    if (row) {
      EXPECT_EQ(row->Format, c.format) << c.path;
    }
  }
}

TEST(PictureFormats, TheDialogsOfferBitmapsOnly) {
  EXPECT_EQ(platform::OfferedPicturePattern(), "*.bmp");
  EXPECT_EQ(platform::DefaultPictureExtension(), "bmp");
  EXPECT_STREQ(platform::OfferedPicturesName, "256 color bitmap");
  // A name needs something before the dot, so .bmp alone is not offered, and abmp fails for want
  // of a dot.
  for (const char* name : {"a.bmp", "A.BMP", "x.y.Bmp"}) EXPECT_TRUE(platform::IsOfferedPictureName(name)) << name;
  for (const char* name : {".bmp", "a.png", "a.jpg", "abmp", "a.bmpx", ""})
    EXPECT_FALSE(platform::IsOfferedPictureName(name)) << name;
}

TEST(PictureFormats, EveryHelpPageNamesTheOfferedPattern) {
  for (const char* program : {"Lumatick", "Lumatick2", "Lumatick3"}) {
    std::ifstream in(std::string(LUMATICK_SOURCE_DIR) + "/help/" + program + ".html");
    ASSERT_TRUE(in) << program;
    std::stringstream text;
    text << in.rdbuf();
    // The parentheses are part of the searched text, so a page must contain (*.bmp) literally;
    // changing the pattern means changing the help pages too.
    EXPECT_NE(text.str().find("(" + platform::OfferedPicturePattern() + ")"), std::string::npos) << program;
  }
}

}  // namespace
