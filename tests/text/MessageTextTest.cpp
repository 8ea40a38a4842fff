/*
 * Checks how WrapMessage splits a message into lines and how wide a message box may get. The
 * wrapping tests pass TenEach as the measuring function, so widths follow from character counts
 * and no font is needed. One test compares exact lines, the other checks rules that hold for any
 * split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/MessageText.h"

namespace platform {
namespace {

// Every character 10 pixels wide (bytes of one UTF-8 character count once).
int TenEach(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter counts
  // 10, not 20.
  int characters = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return 10 * characters;
}

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;
};

TEST(MessageText, LinesBreakBetweenWordsAndLongWordsAfterASlash) {
  // At 160 there is room for 16 characters. "kept as /home/" would fit with 14, but the long path
  // starts on a line of its own; "/home/user/" (11) and ".config/" (8) make 19, so it breaks
  // between them.
  const WrapCase cases[] = {
      {"fits", "Invalid graphic name.", 300, {"Invalid graphic name."}},
      {"between words", "one two three four", 90, {"one two", "three", "four"}},
      {"own line breaks kept", "first\nsecond line\n\nlast", 300, {"first", "second line", "", "last"}},
      {"indent kept", "  line 4: bad", 300, {"  line 4: bad"}},
      {"path after a slash", "kept as /home/user/.config/Kestrune/x.reg", 160,
       {"kept as", "/home/user/", ".config/", "Kestrune/x.reg"}},
      {"word without a slash between characters", "abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
      {"UTF-8 characters stay whole", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", 20, {"\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\x9F"}},
      {"narrower than a character", "ab", 5, {"a", "b"}},
      {"empty", "", 100, {""}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrapMessage(c.text, c.width, TenEach), c.lines);
  }
}

TEST(MessageText, NoLineIsWiderThanTheRoomUnlessOneCharacterIs) {
  const std::string text =
      "The settings file /home/someone/.config/Kestrune/Lumatick.reg could not be read (line 1: not a text "
      "file: it holds a zero byte); it was kept as /home/someone/.config/Kestrune/Lumatick.reg.broken-20261221-014544";
  // From 4 characters, where words must be cut, to 85. All exceed one character's 10 pixels, so
  // the exception in the test's name does not arise.
  for (int width : {40, 130, 250, 853}) {
    SCOPED_TRACE(width);
    std::string joined;
    for (const std::string& line : WrapMessage(text, width, TenEach)) {
      EXPECT_LE(TenEach(line), width) << line;
      joined += line;
    }
    // Only spaces are lost at the breaks.
    std::string withoutSpaces;
    for (char c : text)
      if (c != ' ') withoutSpaces += c;
    std::string joinedWithoutSpaces;
    for (char c : joined)
      if (c != ' ') joinedWithoutSpaces += c;
    EXPECT_EQ(joinedWithoutSpaces, withoutSpaces);
  }
}

// Two thirds are rounded down: 853.3 gives 853 and 426.7 gives 426.
TEST(MessageText, ABoxIsAtMostTwoThirdsOfTheScreen) {
  EXPECT_EQ(MessageBoxMaxWidth(1280), 853);
  EXPECT_EQ(MessageBoxMaxWidth(640), 426);
}

}  // namespace
}  // namespace platform
