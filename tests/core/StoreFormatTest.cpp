/*
 * Checks the text format of the settings file, in many tests byte for byte. Most tests put a file
 * in a temporary home, read values through a FileStore, write through the same store and compare
 * the result, so that an unwanted change elsewhere in the file shows up too. The cases cover names
 * and order, texts that have to be written as hex, other value types, hand-written and UTF-16
 * files, and files that do not parse. The last tests call ParseRegText and WriteRegText directly,
 * without a file.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/FileStore.h"
#include "core/RegText.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

class StoreFormat : public testing::Test {
 protected:
  TempHome home;
  FileStore store{home.Path()};

  // The default is a text that no file here contains, so a missing value can be told from an empty
  // one.
  std::string Read(const std::string& name) { return store.ReadSetting(Key, name, "<default>"); }
  void Given(const std::string& fileText) { WriteBytes(home.File(), fileText); }
};

TEST_F(StoreFormat, FirstWriteHasTheExactLayoutInWriteOrder) {
  store.WriteSettings(Key, {{"OnTop", "1"}, {"Backgrnd", "clBlack"}, {"Picture", ""}, {"Hide", "false"}});
  EXPECT_EQ(ReadBytes(home.File()),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n"
            "\"OnTop\"=\"1\"\n"
            "\"Backgrnd\"=\"clBlack\"\n"
            "\"Picture\"=\"\"\n"
            "\"Hide\"=\"false\"\n"
            "\n");
}

TEST_F(StoreFormat, MissingFileOrValueGivesTheDefaultAndCreatesNothing) {
  EXPECT_EQ(Read("LEDSize"), "<default>");
  EXPECT_FALSE(std::filesystem::exists(home.Folder()));
  store.WriteSetting(Key, "OnTop", "2");
  EXPECT_EQ(Read("LEDSize"), "<default>");
  // The key asked for begins with the whole stored key, so a match by prefix would wrongly return
  // 2.
  EXPECT_EQ(store.ReadSetting("Software\\Kestrune\\Lumatick2", "OnTop", "d"), "d");
}

// No bytes at all and a lone terminating zero both mean the empty text, and neither may be taken
// for a missing value.
TEST_F(StoreFormat, EmptyDataIsTheEmptyText) {
  Given(std::string("REGEDIT4\n\n") + Section + "\n\"Picture\"=\"\"\n\"DriveStr\"=hex(1):00\n\"DirectoryStr\"=hex(1):\n");
  EXPECT_EQ(Read("Picture"), "");
  EXPECT_EQ(Read("DriveStr"), "");
  EXPECT_EQ(Read("DirectoryStr"), "");
}

TEST_F(StoreFormat, NamesMatchWithoutCaseAndAWriteKeepsTheStoredSpelling) {
  Given(std::string("REGEDIT4\n\n") + Section + "\n\"LEDONIN\"=\"clLime\"\n\"Top\"=\"5\"\n");
  EXPECT_EQ(Read("LedOnIn"), "clLime");
  EXPECT_EQ(Read("LEDOnIn"), "clLime");
  EXPECT_EQ(Read("ledonin"), "clLime");
  store.WriteSetting(Key, "LEDOnIn", "clRed");
  EXPECT_EQ(ReadBytes(home.File()),
            std::string("REGEDIT4\n\n") + Section + "\n\"LEDONIN\"=\"clRed\"\n\"Top\"=\"5\"\n");
  EXPECT_EQ(Read("LedOnIn"), "clRed");
}

// LEFT finds Left and changes it where it stands. Zeta ends up before Alpha, so new values are
// appended as given and not sorted.
TEST_F(StoreFormat, ExistingValuesStayInPlaceAndNewOnesFollowInWriteOrder) {
  Given(std::string("REGEDIT4\n\n") + Section + "\n\"Left\"=\"1\"\n\"Top\"=\"2\"\n");
  store.WriteSettings(Key, {{"Top", "20"}, {"Zeta", "z"}, {"Alpha", "a"}, {"LEFT", "10"}});
  EXPECT_EQ(ReadBytes(home.File()), std::string("REGEDIT4\n\n") + Section +
                                        "\n\"Left\"=\"10\"\n\"Top\"=\"20\"\n\"Zeta\"=\"z\"\n\"Alpha\"=\"a\"\n");
}

TEST_F(StoreFormat, NonAsciiPictureRoundTripsAsUtf8Bytes) {
  const std::string picture = "/home/j\xC3\xBCrgen/Bilder/\xC3\x84pfel \xE2\x98\x80 \xE6\x99\x82\xE8\xA8\x88.bmp";
  store.WriteSetting(Key, "Picture", picture);
  EXPECT_EQ(Read("Picture"), picture);
  EXPECT_NE(ReadBytes(home.File()).find("\"Picture\"=\"" + picture + "\"\n"), std::string::npos);
}

struct Tricky {
  const char* Label;
  std::string Text;
  std::string Line;  // how the value is written
};

class StoreTrickyText : public StoreFormat, public testing::WithParamInterface<Tricky> {};

TEST_P(StoreTrickyText, RoundTripsUnchangedAndAddsNoValue) {
  const Tricky& tricky = GetParam();
  store.WriteSettings(Key, {{"Picture", tricky.Text}, {"Hide", "false"}});
  EXPECT_EQ(Read("Picture"), tricky.Text);
  EXPECT_EQ(Read("Hide"), "false");
  EXPECT_EQ(Read("Moveable"), "<default>");
  const std::string file = ReadBytes(home.File());
  EXPECT_NE(file.find("\n" + tricky.Line + "\n"), std::string::npos) << file;
  for (const std::string_view line : {"[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]", "\"Moveable\"="}) {
    // Equal results mean that the text occurs at most once. The key line is there once; the
    // Moveable line is not there at all, so both searches give npos.
    EXPECT_EQ(file.find(line), file.rfind(line)) << file;
  }
  const RegDocument document = ParseRegText(file);
  EXPECT_TRUE(document.Skipped.empty());
  EXPECT_EQ(std::count_if(document.Lines.begin(), document.Lines.end(),
                          [](const RegLine& line) { return line.What == RegLine::Kind::Key; }),
            1);
  EXPECT_EQ(ValuesOf(document, "HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick").size(), 2u);
}

// Quotes and backslashes are escaped in a quoted text, but a newline, tab or carriage return turns
// the whole value into hex(1) with a closing 00: a, newline, b gives 61,0a,62,00. The first hex
// line holds up to 20 bytes. QuoteInjection has exactly 20 and fits; Injection is longer, so its
// Line is just the first one and ends in a backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreTrickyText,
    testing::Values(
        Tricky{"Quote", "say \"hi\"", R"("Picture"="say \"hi\"")"},
        Tricky{"Backslash", "C:\\Bilder\\", R"("Picture"="C:\\Bilder\\")"},
        Tricky{"Newline", "a\nb", R"("Picture"=hex(1):61,0a,62,00)"},
        Tricky{"Tab", "a\tb", R"("Picture"=hex(1):61,09,62,00)"},
        Tricky{"CarriageReturn", "a\r", R"("Picture"=hex(1):61,0d,00)"},
        Tricky{"Injection", "x\"]\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n\"Moveable\"=\"true\"",
               R"("Picture"=hex(1):78,22,5d,0a,5b,48,4b,45,59,5f,43,55,52,52,45,4e,54,5f,55,53,\)"},
        Tricky{"QuoteInjection", "a\"\n\"Moveable\"=\"true", R"("Picture"=hex(1):61,22,0a,22,4d,6f,76,65,61,62,6c,65,22,3d,22,74,72,75,65,00)"}),
    [](const auto& test) { return std::string(test.param.Label); });

TEST_F(StoreFormat, ExpandTextIsReadAsTextNotExpanded) {
  Given(std::string("REGEDIT4\n\n") + Section + "\n\"Picture\"=hex(2):25,48,4f,4d,45,25,2f,61,2e,62,6d,70,00\n");
  EXPECT_EQ(Read("Picture"), "%HOME%/a.bmp");
}

TEST_F(StoreFormat, TextEndsAtItsFirstZeroByte) {
  Given(std::string("REGEDIT4\n\n") + Section + "\n\"Picture\"=hex(1):61,62,00,63,00\n");
  EXPECT_EQ(Read("Picture"), "ab");
}

TEST_F(StoreFormat, OtherTypesAreNotTextsButAreKept) {
  Given(std::string("REGEDIT4\n\n") + Section +
        "\n\"OnTop\"=dword:00000001\n\"Back\"=hex:01,02\n\"Multi\"=hex(7):61,00,00\n\"LEDSize\"=\"16\"\n");
  for (const char* name : {"OnTop", "ontop", "Back", "Multi"}) {
    try {
      Read(name);
      ADD_FAILURE() << name << " read as a text";
    } catch (const StoreError& error) {
      // The message carries the name as the caller spelled it: asking for ontop names ontop, not
      // the stored OnTop.
      EXPECT_EQ(std::string(error.what()), std::string("value ") + name + " is not a text");
    }
  }
  EXPECT_EQ(Read("LEDSize"), "16");
  store.WriteSetting(Key, "LEDSize", "20");
  EXPECT_EQ(ReadBytes(home.File()), std::string("REGEDIT4\n\n") + Section +
                                        "\n\"OnTop\"=dword:00000001\n\"Back\"=hex:01,02\n\"Multi\"=hex(7):61,00,00\n"
                                        "\"LEDSize\"=\"20\"\n");
  // Writing a text over another type makes it a text.
  store.WriteSetting(Key, "onTop", "2");
  EXPECT_EQ(Read("OnTop"), "2");
}

TEST_F(StoreFormat, HandWrittenFileWithCrlfCommentsAndOtherSectionsReadsAndIsKept) {
  // Builds the whole file around one value, so the bytes expected after the write are the same
  // text with 13 in place of 12.
  const auto file = [](const std::string& top) {
    return "\xEF\xBB\xBFREGEDIT4\r\n"
           "\r\n"
           "; my settings\r\n"
           "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
           "\"Top\"=\"999\"\r\n"
           "\r\n"
           "[hkey_current_user\\software\\kestrune\\lumatick]\r\n"
           "; lamps\r\n"
           "@=\"ignored\"\r\n"
           "\"LEDSize\" = \"24\"   \r\n"
           "\"Picture\"=hex(1):2f,74,6d,70,2f,\\\r\n"
           "  61,2e,62,6d,70,00\r\n"
           "\"Top\"=\"" + top + "\"\r\n";
  };
  Given(file("12"));
  EXPECT_EQ(Read("LEDSize"), "24");
  EXPECT_EQ(Read("Picture"), "/tmp/a.bmp");
  // The Top of the other section, 999, comes first in the file, so a search that ignored sections
  // would return it.
  EXPECT_EQ(Read("Top"), "12");
  EXPECT_EQ(Read("@"), "<default>");
  store.WriteSetting(Key, "Top", "13");
  // Only the value written changes; the rest keeps its bytes, its BOM and its CRLF.
  EXPECT_EQ(ReadBytes(home.File()), file("13"));
}

TEST_F(StoreFormat, Version5FileReadsUtf16TextsAsUtf8) {
  // "A", a-umlaut, U+1F600 as a surrogate pair, then the terminating zero, all UTF-16LE.
  const std::string body = std::string("Windows Registry Editor Version 5.00\r\n\r\n") + Section +
                           "\r\n\"Picture\"=hex(1):41,00,e4,00,3d,d8,00,de,00,00\r\n\"Top\"=\"7\"\r\n";
  // In a version 5 file hex(1) holds UTF-16LE: 3d,d8 and 00,de are the units D83D and DE00, which
  // join to U+1F600, in UTF-8 F0 9F 98 80.
  Given(body);
  EXPECT_EQ(Read("Picture"), "A\xC3\xA4\xF0\x9F\x98\x80");
  EXPECT_EQ(Read("Top"), "7");

  // As such exports are saved: the whole file in UTF-16LE with its byte order mark.
  std::string wide = "\xFF\xFE";
  // A zero after each byte makes UTF-16LE of characters up to U+00FF: E4 becomes E4 00, the
  // a-umlaut.
  for (const char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n") + Section +
                          "\r\n\"Picture\"=\"B\xE4\"\r\n") {
    wide += c;
    wide += '\0';
  }
  Given(wide);
  EXPECT_EQ(Read("Picture"), "B\xC3\xA4");
  store.WriteSetting(Key, "Top", "8");
  // The added line must come out in UTF-16LE with CRLF too, or the file would mix two encodings.
  std::string expected = "\xFF\xFE";
  for (const char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n") + Section +
                          "\r\n\"Picture\"=\"B\xE4\"\r\n\"Top\"=\"8\"\r\n") {
    expected += c;
    expected += '\0';
  }
  EXPECT_EQ(ReadBytes(home.File()), expected);
}

struct Unparseable {
  const char* Label;
  std::string Text;
  const char* Line;
};

class StoreUnparseable : public StoreFormat, public testing::WithParamInterface<Unparseable> {};

TEST_P(StoreUnparseable, ReadThrowsNamingTheLineAndLeavesTheFile) {
  Given(GetParam().Text);
  try {
    Read("Top");
    FAIL() << "read a file that does not parse";
  } catch (const UnreadableStoreError& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(home.File()), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().Line), std::string::npos) << what;
  }
  EXPECT_EQ(ReadBytes(home.File()), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreUnparseable,
    testing::Values(Unparseable{"NoHeader", "[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n", "line 1"},
                    Unparseable{"Garbage", "\x7F" "ELF\x02\x01", "line 1"},
                    Unparseable{"CommentBeforeHeader", "; settings\nREGEDIT4\n", "line 1"},
                    Unparseable{"ZeroBytes", std::string("REGEDIT4\n[K]\n\"Top\"=\"1\"\n\0\0\0\0", 27), "line 4"},
                    Unparseable{"Utf16ZeroUnits", std::string("\xFF\xFER\0E\0\n\0\0\0", 10), "line 2"}),
    [](const auto& test) { return std::string(test.param.Label); });

TEST(StoreRegText, EmptyOrBlankTextIsAnEmptyDocument) {
  EXPECT_EQ(ParseRegText(""), RegDocument{});
  EXPECT_EQ(ParseRegText(" \r\n\n"), RegDocument{});
  EXPECT_EQ(WriteRegText(RegDocument{}), "REGEDIT4\n\n");
}

// K and k are the same key, and a and A the same name, so a lookup finds the second entry,
// although it stands in a section of its own.
TEST(StoreRegText, LaterDuplicateWinsAsOnImport) {
  const RegDocument document = ParseRegText("REGEDIT4\n[K]\n\"a\"=\"1\"\n[k]\n\"A\"=\"2\"\n");
  const RegLine* entry = FindRegValue(document, "K", "a");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Data, "2");
}

// The first write may change spacing and line breaks, so written is not compared with text.
// Instead written must come back unchanged from another parse and write, with the same values and
// skipped lines as the original.
TEST(StoreRegText, WrittenDocumentParsesToTheSameValues) {
  for (const char* text : {
           "REGEDIT4\n[K]\n\"\"   =hex(4):          \\",              // continued into the end of the file
           "REGEDIT4\n[K]\n\"a\"=hex(0):41,\\\n  0,00\r\\\r\n",       // CR before a continuation
           "REGEDIT4\n[K]\n\"a\"=\"x\ty\\q\\\"\"\n@=hex(2):41,00\n; c\n",  // tab, lone backslash, quote
           "REGEDIT4\n[a]b]\n\"n\\\"\"=-\n\"m\"=dword:1\n[-K]\n",
       }) {
    const RegDocument document = ParseRegText(text);
    const std::string written = WriteRegText(document);
    const RegDocument again = ParseRegText(written);
    EXPECT_EQ(WriteRegText(again), written) << text;
    EXPECT_EQ(again.Skipped, document.Skipped) << text;
    // A path that a text does not contain gives two empty results, which pass. The key a]b comes
    // from the line [a]b], where the last bracket ends the name.
    for (const char* path : {"K", "a]b"}) {
      const RegValues before = ValuesOf(document, path);
      const RegValues after = ValuesOf(again, path);
      // Equal sizes, together with each old name found again below, mean that no value was lost or
      // added.
      ASSERT_EQ(after.size(), before.size()) << text;
      for (const auto& [name, line] : before) {
        ASSERT_TRUE(after.contains(name)) << text;
        EXPECT_EQ(after.at(name)->Data, line->Data) << text;
        EXPECT_EQ(after.at(name)->Type, line->Type) << text;
      }
    }
  }
}

}  // namespace
}  // namespace core
