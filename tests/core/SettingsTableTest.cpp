/*
 * Checks how a table of specifications moves settings between a store and the Settings structure.
 * The reading tests cover defaults, flags, bad values and the messages returned for them; the
 * writing tests cover the text, order and grouping of the values. An in-memory store isolates the
 * table code, while a file store in a temporary home checks it together with the file format.
 * Several tests share the two tables, so a changed row alters the expected values, messages or
 * order in more than one of them.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/FileStore.h"
#include "core/RegText.h"
#include "core/SettingsTable.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

// Values by name; names listed in NotText are stored as another type.
class MemoryStore final : public Store {
 public:
  std::map<std::string, std::string> Values;
  std::set<std::string> NotText;
  std::vector<std::string> Notes;
  // One entry for each WriteSettings call, in the order passed, so a test can tell one pass from
  // several. Written values do not go into Values and are therefore not read back.
  std::vector<std::vector<std::pair<std::string, std::string>>> Batches;
  // Counts the calls to ReadValues, to show that a whole table costs one reading.
  int Readings = 0;

  StoreValues ReadValues(const std::string&) override {
    ++Readings;
    StoreValues values;
    for (const auto& [name, text] : Values) values.SetText(name, text);
    for (const auto& name : NotText) values.SetNotText(name);
    for (const auto& note : Notes) values.AddNote(note);
    return values;
  }
  void WriteSettings(const std::string&, const std::vector<std::pair<std::string, std::string>>& values) override {
    Batches.push_back(values);
  }
  void Set(const std::string& name, const std::string& text) { Values[name] = text; }
};

// Each row has the stored name, the default as text, the setting it fills and how the text is
// held. FlagText keeps the text and leaves the flag alone, FlagIfTrue sets only the flag, and
// FlagTextAndIfTrue does both. The row order is also the order of the messages about bad values.
const ReadSpec ReadTable[] = {
    {"OnTop", "1", SettingId::OnTop, Held::Number},
    {"Backgrnd", "clBlack", SettingId::Backgrnd, Held::Colour},
    {"LedOnIn", "clRed", SettingId::LedOnIn, Held::Colour},
    {"Top", "135", SettingId::Top, Held::Text},
    {"LEDSize", "16", SettingId::LEDSize, Held::Number},
    {"IWide", "136", SettingId::IWide, Held::Number},
    {"Moveable", "true", SettingId::Moveable, Held::FlagText},
    {"UpperDisplay", "true", SettingId::UpperDisplay, Held::FlagTextAndIfTrue},
    {"Picture", "", SettingId::Picture, Held::Text},
    {"Military", "3", SettingId::Military, Held::Number},
    {"LeastTop", "false", SettingId::LeastTop, Held::FlagIfTrue},
    {"Hide", "false", SettingId::Hide, Held::FlagIfTrue},
};

// The defaults are texts that go through the same conversion as stored ones: "clRed" arrives as
// 0x000000FF and "16" as 16, without a message.
TEST(SettingsTableRead, EmptyStoreGivesEveryDefault) {
  MemoryStore store;
  Settings settings;
  settings.Moveable = true;  // a FlagText value leaves its flag alone
  EXPECT_TRUE(ReadSettings(store, Key, ReadTable, settings).empty());
  EXPECT_EQ(core::NumberOf(settings.OnTop), 1);
  EXPECT_EQ(settings.Backgrnd, 0x00000000u);
  EXPECT_EQ(settings.LedOnIn, 0x000000FFu);
  EXPECT_EQ(settings.TopText, "135");
  EXPECT_EQ(settings.LEDSize, 16);
  EXPECT_EQ(settings.IWide, 136);
  EXPECT_EQ(settings.MoveableText, "true");
  EXPECT_TRUE(settings.Moveable);
  EXPECT_EQ(settings.UpperDisplayText, "true");
  EXPECT_TRUE(settings.UpperDisplay);
  EXPECT_EQ(settings.Picture, "");
  EXPECT_EQ(core::NumberOf(settings.Military), 3);
  EXPECT_FALSE(settings.LeastTop);
  EXPECT_FALSE(settings.Hide);
}

// Only the exact text "true" sets a flag: "True" and "TRUE" count as false. The text kept beside a
// flag retains its spelling, so "True" is held while UpperDisplay is false.
TEST(SettingsTableRead, FlagsCompareExactly) {
  MemoryStore store;
  store.Set("Moveable", "False");
  store.Set("UpperDisplay", "True");
  store.Set("LeastTop", "TRUE");
  store.Set("Hide", "true");
  Settings settings;
  EXPECT_TRUE(ReadSettings(store, Key, ReadTable, settings).empty());
  EXPECT_EQ(settings.MoveableText, "False");
  EXPECT_FALSE(settings.Moveable);
  EXPECT_EQ(settings.UpperDisplayText, "True");
  EXPECT_FALSE(settings.UpperDisplay);
  EXPECT_FALSE(settings.LeastTop);
  EXPECT_TRUE(settings.Hide);
}

// One bad value must not stop the rows after it: Military and Hide come later in the table than
// the bad LEDSize and are still read.
TEST(SettingsTableRead, BadValuesGetTheirDefaultsAndTheRestIsStillRead) {
  MemoryStore store;
  store.Set("Backgrnd", "notacolour");
  store.Set("LedOnIn", "clLime");
  store.Set("LEDSize", "4.5");
  store.Set("IWide", "200");
  store.Set("Picture", "/p.bmp");
  store.Set("Military", "4");
  store.Set("Hide", "true");
  // Spelled unlike the table's OnTop, yet the message below names OnTop: stored names are matched
  // without regard to case.
  store.NotText.insert("ONTOP");
  store.Notes = {"The settings file has lines that could not be read"};
  Settings settings;
  const std::vector<std::string> messages = ReadSettings(store, Key, ReadTable, settings);
  EXPECT_EQ(store.Readings, 1) << "the store is read once for the whole table";
  // The store's own note comes first, then one message for each bad value in table order. A text
  // that is no colour name is tried as a number, hence the wording about an integer for Backgrnd.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "The settings file has lines that could not be read",
                          "value OnTop is not a text; the default 1 is used",
                          "Backgrnd: 'notacolour' is not a valid integer value; the default clBlack is used",
                          "LEDSize: '4.5' is not a valid integer value; the default 16 is used",
                      }));
  EXPECT_EQ(core::NumberOf(settings.OnTop), 1);
  EXPECT_EQ(settings.Backgrnd, 0x00000000u);
  EXPECT_EQ(settings.LedOnIn, 0x0000FF00u);
  EXPECT_EQ(settings.LEDSize, 16);
  EXPECT_EQ(settings.IWide, 200);
  EXPECT_EQ(settings.Picture, "/p.bmp");
  EXPECT_EQ(core::NumberOf(settings.Military), 4);
  EXPECT_TRUE(settings.Hide);
}

// The file starts with a key instead of the REGEDIT4 header, so it is refused as a whole: even its
// well-formed LEDSize of 20 is not used, and 16 results.
TEST(SettingsTableRead, FileThatIsNoSettingsFileGivesEveryDefaultAndOneMessage) {
  const TempHome home;
  WriteBytes(home.File(), "[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n\"LEDSize\"=\"20\"\n");
  FileStore store(home.Path());
  Settings settings;
  // Starts from values that differ from the defaults, so the test shows that the defaults are
  // written over them and not merely left in place.
  settings.LEDSize = 99;
  settings.Hide = true;
  const std::vector<std::string> messages = ReadSettings(store, Key, ReadTable, settings);
  ASSERT_EQ(messages.size(), 1u);
  // Only the path and the line are looked for, which leaves the rest of the wording free to
  // change.
  EXPECT_NE(messages[0].find(home.File()), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("line 1"), std::string::npos) << messages[0];
  EXPECT_EQ(settings.LEDSize, 16);
  EXPECT_EQ(core::NumberOf(settings.OnTop), 1);
  EXPECT_EQ(settings.LedOnIn, 0x000000FFu);
  EXPECT_FALSE(settings.Hide);
}

TEST(SettingsTableRead, SkippedLinesAreToldInOneMessageAndEveryOtherValueIsRead) {
  const TempHome home;
  WriteBytes(home.File(), "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]\n\"LEDSize\"=\"20\"\n"
                          "nonsense\n\"Hide\"=\"true\"\n\"OnTop\"=Asdf\n\"Backgrnd\"=\"oops\"\n");
  FileStore store(home.Path());
  Settings settings;
  const std::vector<std::string> messages = ReadSettings(store, Key, ReadTable, settings);
  // The two unreadable lines share one message. Backgrnd has its own, because its line is well
  // formed and only the colour is bad. OnTop quietly gets its default of 1, as its skipped line
  // gives no value.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "The settings file " + home.File() +
                             " has lines that could not be read; they were skipped and are kept as they are:\n"
                             "line 4: not a key, a value or a comment\n"
                             "line 6: unknown value data");
  EXPECT_EQ(messages[1], "Backgrnd: 'oops' is not a valid integer value; the default clBlack is used");
  EXPECT_EQ(settings.LEDSize, 20);
  EXPECT_TRUE(settings.Hide);
  EXPECT_EQ(core::NumberOf(settings.OnTop), 1);
}

// The optional number is added to the setting when it is written: an IHigh of 72 is stored as 72 +
// 17 = 89. LEDOnIn is spelled differently here than in the reading table, which works because
// names are matched without regard to case.
const WriteSpec WriteTable[] = {
    {"OnTop", SettingId::OnTop},
    {"Backgrnd", SettingId::Backgrnd},
    {"LEDOnIn", SettingId::LedOnIn},
    {"Top", SettingId::Top},
    {"LEDSize", SettingId::LEDSize},
    {"IHigh", SettingId::IHigh, 17},
    {"CHigh", SettingId::CHigh, 17},
    {"Moveable", SettingId::Moveable},
    {"UpperDisplay", SettingId::UpperDisplay},
    {"Hide", SettingId::Hide},
    {"Picture", SettingId::Picture},
    {"Military", SettingId::Military},
};

TEST(SettingsTableWrite, WritesEveryValueInTableOrderInOnePass) {
  MemoryStore store;
  Settings settings;
  settings.OnTop = core::KindOf<core::StackingMode>(2);
  settings.Backgrnd = 0x00FF0000;
  // No identifier has this value, so it must be written in hexadecimal.
  settings.LedOnIn = 0x00123456;
  settings.TopText = "-5";
  settings.LEDSize = 20;
  settings.IHigh = 72;
  settings.CHigh = 2147483647;  // garbage read from a store is not wrapped round
  settings.Moveable = false;
  settings.MoveableText = "true";  // the flag is written, not the text read
  settings.UpperDisplay = true;
  settings.Hide = true;
  settings.Picture = "/a b.bmp";
  settings.Military = core::KindOf<core::HourMode>(4);
  WriteSettings(store, Key, WriteTable, settings);
  // One batch for the whole table: the store receives all values in a single call, so it can save
  // them together.
  ASSERT_EQ(store.Batches.size(), 1u);
  // The batch is compared as a list, so order counts as well as content. CHigh stays at
  // 2147483647, since adding 17 would pass the largest 32-bit number.
  EXPECT_EQ(store.Batches[0], (std::vector<std::pair<std::string, std::string>>{
                                  {"OnTop", "2"},
                                  {"Backgrnd", "clBlue"},
                                  {"LEDOnIn", "$00123456"},
                                  {"Top", "-5"},
                                  {"LEDSize", "20"},
                                  {"IHigh", "89"},
                                  {"CHigh", "2147483647"},
                                  {"Moveable", "false"},
                                  {"UpperDisplay", "true"},
                                  {"Hide", "true"},
                                  {"Picture", "/a b.bmp"},
                                  {"Military", "4"},
                              }));
}

TEST(SettingsTableWrite, FirstWriteToAFileHasTheTableOrderAndReadsBack) {
  const TempHome home;
  FileStore store(home.Path());
  Settings first;
  // This read fills the settings with the table's defaults, so the write below has known values,
  // such as 135 for Top.
  ReadSettings(store, Key, ReadTable, first);
  WriteSettings(store, Key, WriteTable, first);
  std::vector<std::string> names;
  const RegDocument document = ParseRegText(ReadBytes(home.File()));
  // Header and key lines are passed over; only value names are collected, in file order. IHigh and
  // CHigh are not in the reading table, so just their names and places are checked.
  for (const auto& line : document.Lines) {
    if (line.What == RegLine::Kind::Value) names.push_back(line.Name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"OnTop", "Backgrnd", "LEDOnIn", "Top", "LEDSize", "IHigh", "CHigh",
                                             "Moveable", "UpperDisplay", "Hide", "Picture", "Military"}));
  Settings second;
  // No message may come back: each text the writer produces for a setting in the reading table
  // must be one the reader accepts.
  EXPECT_TRUE(ReadSettings(store, Key, ReadTable, second).empty());
  EXPECT_EQ(second.LedOnIn, first.LedOnIn);
  EXPECT_EQ(second.TopText, "135");
  EXPECT_EQ(second.LEDSize, 16);
  // The writer stores the flag, not the text read, so this "true" shows that the first read had
  // set UpperDisplay itself.
  EXPECT_EQ(second.UpperDisplayText, "true");
}

}  // namespace
}  // namespace core
