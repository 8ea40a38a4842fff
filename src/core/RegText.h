#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// The registry export text that holds the settings files: a header, sections "[Key\Path]",
// and one value a line ("Name"="Text", "Name"=hex(1):41,00, "Name"=dword:00000001, @=...).

// A text that is not such a document; the message names the line.
class RegParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RegType {
  Text,        // REG_SZ: quoted or hex(1)
  ExpandText,  // REG_EXPAND_SZ: hex(2), read as text and not expanded
  Other,       // any other type; Data holds what follows '=' as written
};

struct RegEntry {
  enum class Kind { Value, DefaultValue, Comment };
  Kind What = Kind::Value;
  std::string Name;  // Value only
  RegType Type = RegType::Text;
  // Text and ExpandText: the bytes without the one terminating zero (the UTF-16 data of a
  // "Version 5.00" file turned into UTF-8). Other: the data as written after '='.
  // Comment: the whole line from ';'.
  std::string Data;

  bool operator==(const RegEntry&) const = default;
};

struct RegSection {
  std::string Path;  // between the brackets, e.g. "HKEY_CURRENT_USER\Software\Kestrune\Lumatick"
  std::vector<RegEntry> Entries;

  bool operator==(const RegSection&) const = default;
};

struct RegDocument {
  std::vector<std::string> Preamble;  // comment lines before the first section
  std::vector<RegSection> Sections;

  bool operator==(const RegDocument&) const = default;
};

// Accepts "REGEDIT4" and "Windows Registry Editor Version 5.00" (UTF-8, with or without BOM, or
// UTF-16LE with BOM), CRLF or LF, blank lines, ';' comments and '\' line continuation of hex data.
// A text of only white space is an empty document.
RegDocument ParseRegText(std::string_view text);
// Always "REGEDIT4", bytes as held; a text with a control character is written as hex(1).
std::string WriteRegText(const RegDocument& document);

// Value name matching ignores ASCII case, as does the section path.
bool RegNamesEqual(std::string_view a, std::string_view b);
// The last value of that name in the sections of that path, or nullptr.
const RegEntry* FindRegValue(const RegDocument& document, std::string_view path, std::string_view name);
// Replaces the data of the value in place (keeping its spelling, turning it into a Text), or
// appends a new value to the last section of that path, or a new section at the end.
void SetRegText(RegDocument& document, std::string_view path, const std::string& name,
                const std::string& text);
// SetRegText for each (name, text) in order, in one pass over the document.
void SetRegTexts(RegDocument& document, std::string_view path,
                 const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace core
