/*
 * Moves settings between a store and the fields of Settings, as driven by tables whose rows name a
 * setting, how it is held, its default and what to add on writing. Reading fetches the key's
 * values once, then converts each row's text into its member; a failed row takes its default and
 * adds a message, so one bad value doesn't stop the rest. Writing turns each row's member back
 * into text and hands the store the whole list in one call. Both directions find the member
 * through the same lookup by setting id, so a setting's place in Settings is named once.
 */
#include "core/SettingsTable.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "core/ColorText.h"
#include "core/NumberText.h"

namespace core {

namespace {

// A setting held as a number: an amount, or a kind held as its stored number.
using NumberMember = std::variant<std::monostate, std::int32_t*, StackingMode*, BackgroundMode*, HourMode*>;

// The members that hold a setting; the ones a setting lacks are null.
struct Members {
  NumberMember Number = std::monostate{};
  Color* Colour = nullptr;
  std::string* Text = nullptr;
  // Set together with Text for flags that also keep their stored text. Designated initializers
  // must follow the order of declaration, so Text has to stay ahead of Flag.
  bool* Flag = nullptr;
};

// Gives pointers into the caller's Settings, valid only as long as that object. Which pointers are
// set tells the rest of the code what forms a setting can take, so a new setting needs its case
// here before a table row can use it.
Members MembersOf(Settings& s, SettingId id) {
  switch (id) {
    case SettingId::OnTop: return {.Number = &s.OnTop};
    case SettingId::Backgrnd: return {.Colour = &s.Backgrnd};
    case SettingId::LedOnIn: return {.Colour = &s.LedOnIn};
    case SettingId::LedOnOut: return {.Colour = &s.LedOnOut};
    case SettingId::LedOffIn: return {.Colour = &s.LedOffIn};
    case SettingId::LedOffOut: return {.Colour = &s.LedOffOut};
    case SettingId::HighLightOn: return {.Colour = &s.HighLightOn};
    case SettingId::HighLightOff: return {.Colour = &s.HighLightOff};
    case SettingId::Top: return {.Text = &s.TopText};
    case SettingId::Left: return {.Text = &s.LeftText};
    case SettingId::Top2: return {.Number = &s.Top2};
    case SettingId::Left2: return {.Number = &s.Left2};
    case SettingId::Top3: return {.Number = &s.Top3};
    case SettingId::Left3: return {.Number = &s.Left3};
    case SettingId::LEDSize: return {.Number = &s.LEDSize};
    case SettingId::IWide: return {.Number = &s.IWide};
    case SettingId::IHigh: return {.Number = &s.IHigh};
    case SettingId::CWide: return {.Number = &s.CWide};
    case SettingId::CHigh: return {.Number = &s.CHigh};
    case SettingId::Moveable: return {.Text = &s.MoveableText, .Flag = &s.Moveable};
    case SettingId::UpperDisplay: return {.Text = &s.UpperDisplayText, .Flag = &s.UpperDisplay};
    case SettingId::Colons: return {.Text = &s.ColonsText, .Flag = &s.Colons};
    case SettingId::Seconds: return {.Text = &s.SecondsText, .Flag = &s.Seconds};
    case SettingId::PMLite: return {.Text = &s.PMLiteText, .Flag = &s.PMLite};
    case SettingId::Back: return {.Number = &s.Back};
    case SettingId::Picture: return {.Text = &s.Picture};
    case SettingId::DriveStr: return {.Text = &s.DriveStr};
    case SettingId::DirectoryStr: return {.Text = &s.DirectoryStr};
    case SettingId::Military: return {.Number = &s.Military};
    case SettingId::LeastTop: return {.Flag = &s.LeastTop};
    case SettingId::Hide: return {.Flag = &s.Hide};
    case SettingId::Vertical: return {.Flag = &s.Vertical};
    case SettingId::SmallFont: return {.Flag = &s.SmallFont};
  }
  // Every case returns, so only an id without a case gets here.
  throw std::logic_error("unknown setting");
}

// Joins lambdas into one visitor. A pointer picks the generic auto* lambda and an empty member the
// monostate one, so another kind added to NumberMember needs no new branch.
template <typename... F>
struct Overload : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang before 17).
template <typename... F>
Overload(F...) -> Overload<F...>;

// The one place where a kind becomes its stored number and back.
bool PutNumber(const NumberMember& member, std::int32_t number) {
  // False means that the setting has no number member and nothing was stored. The kinds have
  // std::int32_t as their fixed underlying type, so the cast keeps a number that no enumerator
  // names: 7 read into an HourMode is still 7 when written.
  return std::visit(Overload{[](std::monostate) { return false; },
                             [number](auto* target) {
                               *target = static_cast<std::remove_pointer_t<decltype(target)>>(number);
                               return true;
                             }},
                    member);
}

std::optional<std::int32_t> NumberIn(const NumberMember& member) {
  return std::visit(Overload{[](std::monostate) -> std::optional<std::int32_t> { return std::nullopt; },
                             [](auto* source) -> std::optional<std::int32_t> { return static_cast<std::int32_t>(*source); }},
                    member);
}

// Turns a table row that asks for a form its setting lacks into a logic_error naming the setting.
// The read loop catches only store and conversion errors, so such a table mistake reaches the
// caller instead of becoming a message.
template <typename T>
T& Need(T* member, const ReadSpec& row) {
  if (member == nullptr) throw std::logic_error(std::string("setting ") + row.Name + " cannot be held so");
  return *member;
}

// Puts text into the setting as its table row holds it; throws ConvertError for a bad number or colour.
void Hold(const ReadSpec& row, const std::string& text, Settings& settings) {
  const Members m = MembersOf(settings, row.Id);
  switch (row.How) {
    case Held::Number:
      // The text is converted before PutNumber runs, so a bad number throws with the member
      // untouched. The null passed to Need raises the same error as the other forms do.
      if (!PutNumber(m.Number, TextToNumber(text))) Need<std::int32_t>(nullptr, row);
      return;
    case Held::Colour: Need(m.Colour, row) = TextToColor(text); return;
    case Held::Text: Need(m.Text, row) = text; return;
    // The match is exact: "True" or "1" gives false, with no error and no message.
    case Held::FlagIfTrue: Need(m.Flag, row) = text == "true"; return;
    // Leaves the bool as it was; only the text changes.
    case Held::FlagText: Need(m.Text, row) = text; return;
    case Held::FlagTextAndIfTrue:
      Need(m.Text, row) = text;
      Need(m.Flag, row) = text == "true";
      return;
  }
}

std::string DefaultUsed(const ReadSpec& row) {
  const std::string text = row.Default;
  return text.empty() ? "the empty default is used" : "the default " + text + " is used";
}

// The default of a bad value; a default that does not convert either leaves the member as it was.
void HoldDefault(const ReadSpec& row, Settings& settings, std::vector<std::string>& messages) {
  try {
    Hold(row, row.Default, settings);
  } catch (const ConvertError& error) {
    messages.push_back(std::string(row.Name) + ": the default " + error.what());
  }
}

// Takes 64 bits so that the sum is formed before it is cut: 2147483647 with 1 added arrives as
// 2147483648 and leaves as 2147483647, not as a negative number.
std::int32_t Clamped(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string TextOf(const WriteSpec& row, const Settings& settings) {
  // The cast only lets the lookup be shared with reading; nothing is written through these
  // pointers.
  const Members m = MembersOf(const_cast<Settings&>(settings), row.Id);
  // Tested before Text because some flags have both: one read as "True" with its bool false is
  // written as "false", not as its old text.
  if (m.Flag != nullptr) return *m.Flag ? "true" : "false";
  if (const std::optional<std::int32_t> number = NumberIn(m.Number)) return NumberToText(Clamped(std::int64_t{*number} + row.Add));
  if (m.Colour != nullptr) return ColorToText(*m.Colour);
  return *m.Text;
}

}  // namespace

std::vector<std::string> ReadSettings(Store& store, const std::string& key, std::span<const ReadSpec> table,
                                      Settings& settings) {
  std::vector<std::string> messages;
  StoreValues values;
  try {
    values = store.ReadValues(key);
  } catch (const StoreError& error) {
    // Every value would fail alike: all of them get their defaults, with one message.
    messages.assign({std::string(error.what()) + "; every setting has its default"});
    // No row is looked up after this failure. Defaults that don't convert still add their own
    // messages after the first.
    for (const ReadSpec& each : table) HoldDefault(each, settings, messages);
    return messages;
  }
  messages = values.Notes();
  for (const ReadSpec& row : table) {
    std::string text;
    try {
      text = values.Text(row.Name, row.Default);
    } catch (const StoreError& error) {
      messages.push_back(std::string(error.what()) + "; " + DefaultUsed(row));
      HoldDefault(row, settings, messages);
      // There is no text to convert, and the default is already held.
      continue;
    }
    try {
      Hold(row, text, settings);
    } catch (const ConvertError& error) {
      messages.push_back(std::string(row.Name) + ": " + error.what() + "; " + DefaultUsed(row));
      HoldDefault(row, settings, messages);
    }
  }
  return messages;
}

void WriteSettings(Store& store, const std::string& key, std::span<const WriteSpec> table, const Settings& settings) {
  std::vector<std::pair<std::string, std::string>> values;
  values.reserve(table.size());
  // All texts are made before the store is called, so an error in a row leaves the store without
  // any of them.
  for (const WriteSpec& row : table) values.emplace_back(row.Name, TextOf(row, settings));
  store.WriteSettings(key, values);
}

}  // namespace core
