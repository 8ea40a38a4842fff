// Settings files as people edit them by hand and as registry exports come: what each gives, and
// what a shutdown write leaves of it.
#include <gtest/gtest.h>

#include <optional>

#include "core/FileStore.h"
#include "core/RegText.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

// The lines, each ended by end.
std::string Lines(std::initializer_list<std::string> lines, const std::string& end = "\n") {
  // Each line gets end, the last one too, so a file that stops without a line break must have its
  // last line added outside this call, as the case ending in _31 does.
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Stands for a value that is there but isn't a text, such as X with its dword data: Text must
// throw StoreError for it and not fall back to the default.
constexpr const char* NotText = "<not a text>";
// Handed to Text as the default, so it comes back just when the key has no such value. No file in
// Cases may hold it as a real text, or a missing value would look like a present one.
constexpr const char* Absent = "<absent>";

// One hand-edited file, what must be read from it and what a write must leave of it. Label becomes
// part of the test's name, so it has to be unique and made of letters, digits and underscores.
struct HandEdit {
  const char* Label;
  std::string File;
  // Names needn't have the file's spelling: LedOnIn has to find a line that says LEDOnIn, which
  // checks that lookups ignore case.
  std::vector<std::pair<std::string, std::string>> Values;  // text, NotText or Absent
  std::vector<int> SkippedLines;
  std::string After;  // the file after the shutdown write below
};

// What a shutdown writes in these cases.
const std::vector<std::pair<std::string, std::string>> Shutdown{{"LEDOnIn", "clRed"}, {"Top", "7"}};

// A std::string, so that a case can add to the key line with +, as KeyLineWithAComment does.
const std::string K = Section;

// After mostly follows from File by a few rules. A value the key already has is rewritten on its
// own line: its trailing comment stays, blanks around it go. A value the key lacks is put behind
// the last value line of the key's last block, before a comment, blank line or key line that
// follows, in the order of Shutdown. So in DeletedKey, Hide is followed by LEDOnIn and then Top.
// Refused lines stay as typed and don't count as the value they seem to set: LEDOnIn=Asdf is kept
// and a new LEDOnIn is added.
std::vector<HandEdit> Cases() {
  return {
      {"TrailingComment",
       Lines({"REGEDIT4", "", K, R"("LEDOnIn"="clLime" ;my lamp colour)", R"("Top"="3")"}),
       {{"LedOnIn", "clLime"}, {"Top", "3"}},
       {},
       Lines({"REGEDIT4", "", K, R"("LEDOnIn"="clRed" ;my lamp colour)", R"("Top"="7")"})},
      {"HashAndSemicolonCommentsWithCrlf",
       Lines({"REGEDIT4", "", "# written by hand", K, "; lamps", R"("Top"="3")", "# end"}, "\r\n"),
       {{"Top", "3"}, {"LedOnIn", Absent}},
       {},
       Lines({"REGEDIT4", "", "# written by hand", K, "; lamps", R"("Top"="7")", R"("LEDOnIn"="clRed")", "# end"},
             "\r\n")},
      {"DwordWithBlanksAfterTheColon",
       Lines({"REGEDIT4", "", K, R"("X"=dword:  00000008)", R"("Top"="3")"}),
       {{"X", NotText}, {"Top", "3"}},
       {},
       Lines({"REGEDIT4", "", K, R"("X"=dword:  00000008)", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"CommentAndBlankLineInsideAContinuation",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):2f,61,\)", "; inside", "", "  2e,62,00", R"("Top"="3")"}),
       {{"Picture", "/a.b"}, {"Top", "3"}},
       {},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):2f,61,\)", "; inside", "", "  2e,62,00", R"("Top"="7")",
              R"("LEDOnIn"="clRed")"})},
      {"KeyLineWithAComment",
       Lines({"REGEDIT4", "", K + " ;c", R"("Top"="3")"}),
       {{"Top", "3"}},
       {},
       Lines({"REGEDIT4", "", K + " ;c", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"LinesTheRegistryEditorSkips",
       Lines({"REGEDIT4", "", K, R"("LEDOnIn"=Asdf)", R"(Name="v")", R"("X"="foo"bar")", R"("Y"=dword:0x123)",
              R"("Z"=dword:123456789)", R"(HKEY_CURRENT_USER\Software\Kestrune\Lumatick])", R"("Top"="3")"}),
       {{"Top", "3"}, {"LedOnIn", Absent}, {"X", Absent}, {"Y", Absent}, {"Z", Absent}},
       {4, 5, 6, 7, 8, 9},
       Lines({"REGEDIT4", "", K, R"("LEDOnIn"=Asdf)", R"(Name="v")", R"("X"="foo"bar")", R"("Y"=dword:0x123)",
              R"("Z"=dword:123456789)", R"(HKEY_CURRENT_USER\Software\Kestrune\Lumatick])", R"("Top"="7")",
              R"("LEDOnIn"="clRed")"})},
      {"UnclosedKeyLine",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"([HKEY_CURRENT_USER\Software\Kestrune\Lumatick)",
              R"("LEDOnIn"="clLime")"}),
       {{"Top", "3"}, {"LedOnIn", Absent}},
       {5},
       Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("LEDOnIn"="clRed")",
              R"([HKEY_CURRENT_USER\Software\Kestrune\Lumatick)", R"("LEDOnIn"="clLime")"})},
      {"EscapesInQuotedTexts",
       Lines({"REGEDIT4", "", K, R"("Picture"="a\nb\rc\\d\"e\q")", R"("Top"="3")"}),
       {{"Picture", "a\nb\rc\\d\"e\\q"}},
       {},
       Lines({"REGEDIT4", "", K, R"("Picture"="a\nb\rc\\d\"e\q")", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"DeletedValue",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("Top"=-)", R"("LEDOnIn"="clLime")"}),
       {{"Top", Absent}, {"LedOnIn", "clLime"}},
       {},
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("Top"=-)", R"("LEDOnIn"="clRed")", R"("Top"="7")"})},
      {"DeletedKey",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("LEDOnIn"="clLime")", "",
              R"([-HKEY_CURRENT_USER\Software\Kestrune\Lumatick])", "", K, R"("Hide"="true")"}),
       {{"Top", Absent}, {"LedOnIn", Absent}, {"Hide", "true"}},
       {},
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("LEDOnIn"="clLime")", "",
              R"([-HKEY_CURRENT_USER\Software\Kestrune\Lumatick])", "", K, R"("Hide"="true")", R"("LEDOnIn"="clRed")",
              R"("Top"="7")"})},
      {"KeyWithATrailingBackslash",
       Lines({"REGEDIT4", "", R"([HKEY_CURRENT_USER\Software\Kestrune\Lumatick\])", R"("Top"="3")"}),
       {{"Top", "3"}},
       {},
       Lines({"REGEDIT4", "", R"([HKEY_CURRENT_USER\Software\Kestrune\Lumatick\])", R"("Top"="7")",
              R"("LEDOnIn"="clRed")"})},
      {"CarriageReturnsOnly",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("LEDOnIn"="clLime")"}, "\r"),
       {{"Top", "3"}, {"LedOnIn", "clLime"}},
       {},
       Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("LEDOnIn"="clRed")"}, "\r")},
      {"BomCrlfAndBlanksAroundValues",
       "\xEF\xBB\xBF" + Lines({"REGEDIT4", "", K, R"(  "Top" = "3"   )", "\"LEDOnIn\"=\"clLime\"\t", R"("Hide"="true"  )"},
                             "\r\n"),
       {{"Top", "3"}, {"LedOnIn", "clLime"}, {"Hide", "true"}},
       {},
       "\xEF\xBB\xBF" +
           Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("LEDOnIn"="clRed")", R"("Hide"="true"  )"}, "\r\n")},
      // The registry editor's own import cases of continuations and comments (its names in
      // brackets): what it refuses is skipped and reported, and the lines after it are read.
      {"BackslashWithoutACommaEndsTheValue_9c9d",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(2):4c,69,6e,65\)", R"("Top"="3")"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {4},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(2):4c,69,6e,65\)", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"BackslashWithoutACommaBeforeAKeyLine_24b",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("Picture"=hex(2):4c,69,6e,65,20\)",
              R"([HKEY_CURRENT_USER\Software\Other])", R"("LEDOnIn"="clLime")"}),
       {{"Top", "3"}, {"Picture", Absent}, {"LedOnIn", Absent}},
       {5},
       Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("Picture"=hex(2):4c,69,6e,65,20\)", R"("LEDOnIn"="clRed")",
              R"([HKEY_CURRENT_USER\Software\Other])", R"("LEDOnIn"="clLime")"})},
      {"HashCommentInsideAContinuationEndsIt_25e25f",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(2):4c,69,6e,65,20,\)", "#comment", R"("Top"="3")"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {4},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(2):4c,69,6e,65,20,\)", "#comment", R"("Top"="7")",
              R"("LEDOnIn"="clRed")"})},
      // The value the '#' line ends is the key's last: a new value written right after it would
      // be read as more of its data, so new values go before it.
      {"HashCommentEndingTheKeysLastValue",
       Lines({"REGEDIT4", "", K, R"("Top"="3")", R"("Picture"=hex(2):4c,69,\)", "; inside", "# end"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {5},
       Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("LEDOnIn"="clRed")", R"("Picture"=hex(2):4c,69,\)", "; inside",
              "# end"})},
      {"ContinuationLineStartingWithAComma_19a",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,00\)", ",42,00", R"("Top"="3")"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {4, 5},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,00\)", ",42,00", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"ByteSplitAcrossTheBackslash_19d",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,4\)", "2,00", R"("Top"="3")"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {4, 5},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,4\)", "2,00", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"LineOfOnlyABackslashInsideAContinuation_29a",
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,\)", "\\", "  42,00", R"("Top"="3")"}),
       {{"Picture", Absent}, {"Top", "3"}},
       {4, 6},
       Lines({"REGEDIT4", "", K, R"("Picture"=hex(1):41,\)", "\\", "  42,00", R"("Top"="7")", R"("LEDOnIn"="clRed")"})},
      {"BackslashWithoutACommaAtTheEndOfTheFile_31",
       Lines({"REGEDIT4", "", K, R"("Top"="3")"}) + R"("Picture"=hex(1):41,42\)",
       {{"Picture", Absent}, {"Top", "3"}},
       {5},
       Lines({"REGEDIT4", "", K, R"("Top"="7")", R"("Picture"=hex(1):41,42\)", R"("LEDOnIn"="clRed")"})},
      {"EscapedZeroInsideAQuotedText_70",
       Lines({"REGEDIT4", "", K, R"("Picture"="a\0b")", R"("DriveStr"="a\\0b")", R"("Top"="3")"}),
       {{"Picture", Absent}, {"DriveStr", "a\\0b"}, {"Top", "3"}},
       {4},
       Lines({"REGEDIT4", "", K, R"("Picture"="a\0b")", R"("DriveStr"="a\\0b")", R"("Top"="7")",
              R"("LEDOnIn"="clRed")"})},
      {"ValuesBeforeAnyKeyAndOtherKeys",
       Lines({"REGEDIT4", R"("Top"="1")", "", R"([HKEY_CURRENT_USER\Software\Other])", R"("Top"="2")", "", K,
              R"("Back"="1")", "", R"([HKEY_CURRENT_USER\Software\Other2])", R"("Top"="3")"}),
       {{"Top", Absent}, {"Back", "1"}},
       {2},
       Lines({"REGEDIT4", R"("Top"="1")", "", R"([HKEY_CURRENT_USER\Software\Other])", R"("Top"="2")", "", K,
              R"("Back"="1")", R"("LEDOnIn"="clRed")", R"("Top"="7")", "", R"([HKEY_CURRENT_USER\Software\Other2])",
              R"("Top"="3")"})},
  };
}

// Each case gets its own fixture object and so its own home, which keeps one case's file and lock
// out of the next.
class StoreHandEdited : public testing::TestWithParam<HandEdit> {
 protected:
  TempHome home;
  // Built from home's path, so home must stay declared above it: members are set up in the order
  // of their declaration.
  FileStore store{home.Path()};
};

// Reads the file, checks values and notes, writes Shutdown, and then checks the result in three
// ways: byte by byte against After, through a second read, and by parsing it again. The last two
// guard the table itself, since an After typed wrong could match a wrong write.
TEST_P(StoreHandEdited, GivesItsValuesAndKeepsEveryLineOnTheShutdownWrite) {
  const HandEdit& edit = GetParam();
  WriteBytes(home.File(), edit.File);
  const StoreValues values = store.ReadValues(Key);
  for (const auto& [name, expected] : edit.Values) {
    if (expected == NotText) {
      // The default "d" must not come back here. A value of another type is an error to the
      // caller, not a missing value.
      EXPECT_THROW(values.Text(name, "d"), StoreError) << name;
    } else {
      EXPECT_EQ(values.Text(name, Absent), expected) << name;
    }
  }
  if (edit.SkippedLines.empty()) {
    // The index into Notes is evaluated only when the expectation fails, because gtest skips the
    // streamed message otherwise. With no notes, nothing is indexed.
    EXPECT_TRUE(values.Notes().empty()) << values.Notes()[0];
  } else {
    // However many lines are skipped, they share one note. This is an ASSERT because the next line
    // indexes the note.
    ASSERT_EQ(values.Notes().size(), 1u);
    const std::string& note = values.Notes()[0];
    EXPECT_NE(note.find(home.File()), std::string::npos) << note;
    for (const int line : edit.SkippedLines) {
      EXPECT_NE(note.find("\nline " + std::to_string(line) + ": "), std::string::npos) << line << "\n" << note;
    }
    EXPECT_EQ(std::count(note.begin(), note.end(), '\n'), static_cast<long>(edit.SkippedLines.size())) << note;
  }

  store.WriteSettings(Key, Shutdown);
  // Compares raw bytes, so the BOM, the kind of line ends, comments and refused lines all have to
  // come through the write unchanged.
  EXPECT_EQ(ReadBytes(home.File()), edit.After);
  const StoreValues again = store.ReadValues(Key);
  // Shows that the new lines are really read as values of the key. One placed behind an open
  // continuation or under another key would be in the file and still be missing here.
  for (const auto& [name, text] : Shutdown) EXPECT_EQ(again.Text(name, Absent), text) << name;
  // A write must neither mend a refused line nor cause a new one. If a new value were swallowed by
  // the data of the value before it, this count could change.
  EXPECT_EQ(ParseRegText(ReadBytes(home.File())).Skipped.size(), edit.SkippedLines.size());
  // The lock file stays after a write. Anything else left in the folder, such as a half-written
  // copy, fails here.
  EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
}

// The function turns Label into the last part of the test's name, so a failure names the case and
// not its index. gtest wants a std::string from it.
INSTANTIATE_TEST_SUITE_P(Cases, StoreHandEdited, testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.Label); });

TEST(StoreHandEdit, ManySkippedLinesAreListedUpToTenAndCounted) {
  const TempHome home;
  std::string file = Lines({"REGEDIT4", Section});
  for (int i = 0; i < 25; ++i) file += "oops\n";
  file += "\"Top\"=\"4\"\n";
  WriteBytes(home.File(), file);
  const StoreValues values = FileStore(home.Path()).ReadValues(Key);
  EXPECT_EQ(values.Text("Top", ""), "4");
  ASSERT_EQ(values.Notes().size(), 1u);
  const std::string& note = values.Notes()[0];
  EXPECT_NE(note.find("\nline 12: "), std::string::npos) << note;
  EXPECT_EQ(note.find("\nline 13: "), std::string::npos) << note;
  EXPECT_TRUE(note.ends_with("\nand 15 more lines")) << note;
}

// Checks both sides of the limit. With 10 skipped lines all are listed and no count follows; the
// 11th is the first to be counted instead, giving 1, and the 12th makes it 2. The wording stays
// "lines" even for one.
TEST(StoreHandEdit, TheCountOfUnlistedLinesStartsAtTheEleventhSkippedLine) {
  struct Case {
    int skipped;
    const char* ending;  // of the note; none: nothing is counted
  } cases[] = {{10, nullptr}, {11, "\nand 1 more lines"}, {12, "\nand 2 more lines"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skipped);
    // A new home for each count, so no file or lock is carried over from the round before.
    const TempHome home;
    std::string file = Lines({"REGEDIT4", Section});
    for (int i = 0; i < c.skipped; ++i) file += "oops\n";
    WriteBytes(home.File(), file);
    const StoreValues values = FileStore(home.Path()).ReadValues(Key);
    ASSERT_EQ(values.Notes().size(), 1u);
    const std::string& note = values.Notes()[0];
    // The skipped lines are lines 3 on; the first ten are listed.
    EXPECT_NE(note.find("\nline 12: "), std::string::npos) << note;
    EXPECT_EQ(note.find("\nline 13: "), std::string::npos) << note;
    if (c.ending)
      EXPECT_TRUE(note.ends_with(c.ending)) << note;
    else
      EXPECT_EQ(note.find("more lines"), std::string::npos) << note;
  }
}

// The bytes of text in UTF-16LE.
std::string Wide(const std::string& utf8) {
  std::string out;
  // Adds no BOM; callers put FF FE in front themselves. ASCII and two-byte UTF-8 letters come out
  // right. A three-byte one, such as the euro sign, would be taken apart wrongly, so texts passed
  // in must not hold any.
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparison with
    // 0xC0.
    auto c = static_cast<unsigned char>(utf8[i]);
    unsigned code = c;
    if (c >= 0xC0) {  // the two-byte letters of these tests only
      // Five bits of the first byte and six of the second: C3 BC gives (0x03 << 6) | 0x3C = 0xFC,
      // the letter ü. Moving i on here keeps the loop from taking the second byte as a letter.
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    }
    // Low byte first, as UTF-16LE has it: J becomes 4A 00.
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>(code >> 8);
  }
  return out;
}

// One template builds both the file before the write and the one expected after it. Whatever isn't
// a parameter of the template, the other keys and the hex and dword values among it, therefore has
// to come back byte for byte.
TEST(StoreExport, Utf16Version5ExportIsWrittenBackAsOneWithOnlyOurValuesChanged) {
  const TempHome home;
  // As the registry editor exports a key: UTF-16LE with BOM, CRLF, non-ASCII texts in UTF-16
  // in quotes and in hex(2)/hex(7) data, and a key of another program around it.
  const auto exported = [](const std::string& picture, const std::string& top, bool hide) {
    std::string lines = "Windows Registry Editor Version 5.00\r\n\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Kestrune]\r\n\r\n" +
                        std::string(Section) + "\r\n" +
                        "\"OnTop\"=\"1\"\r\n"
                        "\"Picture\"=\"" + picture + "\"\r\n"
                        "\"Top\"=\"" + top + "\"\r\n"
                        "\"Paths\"=hex(7):4a,00,fc,00,00,00,00,00\r\n"
                        "\"Where\"=hex(2):25,00,55,00,53,00,45,00,52,00,25,00,5c,00,c4,00,00,00\r\n"
                        "\"Count\"=dword:00000003\r\n";
    // Hide is new to the key, so it is expected behind Count, the key's last value, and before the
    // blank line that parts it from the next key.
    if (hide) lines += "\"Hide\"=\"true\"\r\n";
    lines += "\r\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Other]\r\n\"Name\"=\"J\xC3\xBCrgen\"\r\n\r\n";
    return "\xFF\xFE" + Wide(lines);
  };
  // Four backslashes here are two in the file and one in the text that is read.
  WriteBytes(home.File(), exported("C:\\\\Users\\\\J\xC3\xBCrgen\\\\Bilder\\\\\xC3\x84pfel.bmp", "135", false));
  FileStore store(home.Path());
  const StoreValues values = store.ReadValues(Key);
  EXPECT_EQ(values.Text("Picture", ""), "C:\\Users\\J\xC3\xBCrgen\\Bilder\\\xC3\x84pfel.bmp");
  // The hex(2) data is pairs of bytes, low byte first: 25,00 is % and c4,00 is Ä. The closing
  // 00,00 ends the text and isn't part of it.
  EXPECT_EQ(values.Text("Where", ""), "%USER%\\\xC3\x84");
  EXPECT_EQ(values.Text("Top", ""), "135");
  EXPECT_TRUE(values.Notes().empty());

  // OnTop is written with the value it already has, which must leave its line as it was. Paths,
  // Where and Count aren't named, so they must stay too.
  store.WriteSettings(Key, {{"OnTop", "1"}, {"Top", "200"}, {"Picture", "/home/j\xC3\xBCrgen/\xC3\x84pfel.bmp"},
                            {"Hide", "true"}});
  EXPECT_EQ(ReadBytes(home.File()), exported("/home/j\xC3\xBCrgen/\xC3\x84pfel.bmp", "200", true));
}

// A text with a line break is written as hex(1) and not in quotes. In a version 5 file that data
// is UTF-16LE: ä is e4,00, the line break 0a,00 and the end 00,00. The key has no values yet, so
// the line goes right behind the key line.
TEST(StoreExport, Version5TextWithALineBreakIsWrittenAsUtf16Hex) {
  const TempHome home;
  WriteBytes(home.File(), "\xFF\xFE" + Wide("Windows Registry Editor Version 5.00\r\n\r\n" + std::string(Section) + "\r\n"));
  FileStore store(home.Path());
  store.WriteSettings(Key, {{"Picture", "\xC3\xA4\n"}});
  EXPECT_EQ(ReadBytes(home.File()), "\xFF\xFE" + Wide("Windows Registry Editor Version 5.00\r\n\r\n" +
                                                      std::string(Section) + "\r\n" +
                                                      "\"Picture\"=hex(1):e4,00,0a,00,00,00\r\n"));
  EXPECT_EQ(store.ReadSetting(Key, "Picture", ""), "\xC3\xA4\n");
}

// FC can't occur in UTF-8, so the whole file is taken as Windows-1252. Writing Top then turns all
// of it into UTF-8, texts in quotes and hex data alike: the ü in DirectoryStr goes from fc to
// c3,bc though that value wasn't written.
TEST(StoreExport, AnsiRegedit4FileIsReadAsWindows1252AndWrittenBackAsUtf8) {
  const TempHome home;
  // Saved by a Windows program in the ANSI code page: ü, Ä and the euro sign as single bytes.
  WriteBytes(home.File(), "REGEDIT4\r\n\r\n" + std::string(Section) +
                              "\r\n\"Picture\"=\"C:\\\\Users\\\\J\xFCrgen\\\\Bilder\\\\\xC4pfel \x80.bmp\"\r\n"
                              "\"DirectoryStr\"=hex(2):4a,fc,00\r\n\"Top\"=\"135\"\r\n");
  FileStore store(home.Path());
  EXPECT_EQ(store.ReadSetting(Key, "Picture", ""),
            "C:\\Users\\J\xC3\xBCrgen\\Bilder\\\xC3\x84pfel \xE2\x82\xAC.bmp");
  EXPECT_EQ(store.ReadSetting(Key, "DirectoryStr", ""), "J\xC3\xBC");
  store.WriteSetting(Key, "Top", "140");
  EXPECT_EQ(ReadBytes(home.File()), "REGEDIT4\r\n\r\n" + std::string(Section) +
                                        "\r\n\"Picture\"=\"C:\\\\Users\\\\J\xC3\xBCrgen\\\\Bilder\\\\\xC3\x84pfel "
                                        "\xE2\x82\xAC.bmp\"\r\n"
                                        "\"DirectoryStr\"=hex(2):4a,c3,bc,00\r\n\"Top\"=\"140\"\r\n");
  // The file is UTF-8 now and is decoded in another way than before the write, so both texts are
  // read once more and must be the same as the first time.
  EXPECT_EQ(store.ReadSetting(Key, "Picture", ""),
            "C:\\Users\\J\xC3\xBCrgen\\Bilder\\\xC3\x84pfel \xE2\x82\xAC.bmp");
  EXPECT_EQ(store.ReadSetting(Key, "DirectoryStr", ""), "J\xC3\xBC");
}

TEST(StoreExport, AFileWithAnEncodedSurrogateIsNotUtf8AndIsReadAsWindows1252) {
  // UTF-8 may not encode U+D800 to U+DFFF. As Windows-1252, ED is "\u00ED", A0 a no-break space,
  // B0 a degree sign, BF an inverted question mark and 80 the euro sign.
  struct Case {
    // The three bytes as they stand in the file, and below them the UTF-8 text they must be read
    // as, one letter for each byte: ED gives C3 AD, A0 gives C2 A0 and 80 gives E2 82 AC.
    const char* bytes;
    const char* read;
  } cases[] = {{"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},    // U+D800
               {"\xED\xBF\xBF", "\xC3\xAD\xC2\xBF\xC2\xBF"},         // U+DFFF
               {"\xED\xB0\x80", "\xC3\xAD\xC2\xB0\xE2\x82\xAC"}};   // U+DC00
  for (const Case& c : cases) {
    const TempHome home;
    WriteBytes(home.File(), "REGEDIT4\n\n" + std::string(Section) + "\n\"Picture\"=\"/p/" + c.bytes + ".bmp\"\n");
    EXPECT_EQ(FileStore(home.Path()).ReadSetting(Key, "Picture", ""), std::string("/p/") + c.read + ".bmp");
  }
}

// The text comes back with its lone FC byte, not turned into ü. Put into the file raw, that byte
// would make the next read take the whole file as Windows-1252, so the file must still parse as
// UTF-8 after the write.
TEST(StoreExport, BytesThatAreNotUtf8AreWrittenAsHexSoTheFileStaysUtf8) {
  const TempHome home;
  FileStore store(home.Path());
  store.WriteSettings(Key, {{"Picture", "/p/J\xFCrgen.bmp"}, {"Top", "1"}});
  EXPECT_EQ(store.ReadSetting(Key, "Picture", ""), "/p/J\xFCrgen.bmp");
  EXPECT_EQ(ParseRegText(ReadBytes(home.File())).Encoding, RegEncoding::Utf8);
}

}  // namespace
}  // namespace core
