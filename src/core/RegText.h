#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

// The registry export text that holds the settings files: a header, keys "[Key\Path]", and one
// value a line ("Name"="Text", "Name"=hex(1):41,00, "Name"=dword:00000001, @=..., "Name"=-),
// with ';' and '#' comments. A document keeps every line as it was read, so that what the
// program does not change is written back as it was.

// A text that is not such a document at all (not text, or no header); the message names the line.
class RegParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class RegType {
  Text,        // REG_SZ: quoted or hex(1)
  ExpandText,  // REG_EXPAND_SZ: hex(2), read as text and not expanded
  Other,       // any other type
};

enum class RegHeader { Regedit4, Version5 };  // "REGEDIT4", "Windows Registry Editor Version 5.00"
enum class RegEncoding {
  Utf8,
  Utf8WithBom,
  Utf16Le,      // with its byte order mark; written back so, with CRLF
  Windows1252,  // bytes that are not UTF-8; read as Windows-1252 and written back as UTF-8
};
enum class RegLineEnd { Lf, CrLf, Cr };

struct RegLine {
  enum class Kind {
    Blank,
    Header,
    Comment,        // ';' or '#' to the end of the line
    Key,            // [Path]
    DeleteKey,      // [-Path]: the key's values so far are gone, and what follows it is ignored
    Value,          // "Name"=data, or @=data (Name empty, IsDefault)
    DeleteValue,    // "Name"=-
    Skipped,        // a line that does not parse; kept as it is
    BadKey,         // a key line that does not parse: kept, and the values after it are ignored
  };
  Kind What = Kind::Blank;
  std::string Path;  // Key, DeleteKey
  std::string Name;  // Value, DeleteValue
  bool IsDefault = false;
  RegType Type = RegType::Text;
  // Text and ExpandText: the text without its terminating zero (UTF-8). Other: the data as
  // written after '='. Skipped: why the line was skipped.
  std::string Data;
  // What followed the data on its line: blanks and a ';' comment, kept when the value changes.
  std::string Trailing;
  // Comment lines inside a '\' continuation, kept when the value changes.
  std::vector<std::string> InnerComments;
  // Where the line lies in the document's Text, as read (several lines for a continued value,
  // or a run of blank, comment or skipped lines); HasRaw is false when the program made or
  // changed the line, which is then written from the fields above.
  bool HasRaw = false;
  std::size_t RawBegin = 0;
  std::size_t RawEnd = 0;
  // Skipped: its last line ends in a '\' continuation that a '#' line cut short, so a line
  // written right after it would be read as more of its data.
  bool EndsInContinuation = false;

  bool operator==(const RegLine&) const = default;
};

// A line that was skipped: its number (the first, for a continued value) and the reason.
struct RegSkip {
  std::size_t Line = 0;
  std::string_view Reason;  // a fixed text

  bool operator==(const RegSkip&) const = default;
};

struct RegDocument {
  RegHeader Header = RegHeader::Regedit4;
  RegEncoding Encoding = RegEncoding::Utf8;
  RegLineEnd LineEnd = RegLineEnd::Lf;
  std::string Text;  // the file as read, in UTF-8
  std::vector<RegLine> Lines;
  // The first MaxListedSkips skipped lines, and how many there are.
  static constexpr std::size_t MaxListedSkips = 100;
  std::vector<RegSkip> Skipped;
  std::size_t SkippedCount = 0;
  // The last line is a skipped one whose '\' the end of the file left open: anything written
  // after it would be taken into it, so nothing is.
  bool EndsOpen = false;

  bool operator==(const RegDocument&) const = default;
};

// Accepts "REGEDIT4" and "Windows Registry Editor Version 5.00" in UTF-8 (with or without BOM),
// in UTF-16LE with BOM, or in Windows-1252 when the bytes are not UTF-8; LF, CRLF or CR line
// ends. A line that does not parse is skipped and listed in Skipped. Throws RegParseError only
// for what is not such a file at all: a zero byte, or no header. A text of only white space is an
// empty document.
RegDocument ParseRegText(std::string_view bytes);
// The text of a file's bytes as ParseRegText reads it (UTF-8), and the encoding it came in.
std::string DecodeRegBytes(std::string_view bytes, RegEncoding* encoding = nullptr);
// In the document's header, encoding and line ends; lines kept from the file as they were.
std::string WriteRegText(const RegDocument& document);
// The lines of the file that line stands for, without their line ends; none when it has no raw.
std::vector<std::string_view> RawLinesOf(const RegDocument& document, const RegLine& line);

// Value names and key paths match without regard to ASCII case; a key path's trailing '\' does
// not count.
bool RegNamesEqual(std::string_view a, std::string_view b);
bool RegPathsEqual(std::string_view a, std::string_view b);

// The values of one key as importing the document would leave them: later values win, a
// deletion removes, [-Key] (or a key above it) removes what came before. By lower-case name.
using RegValues = std::unordered_map<std::string, const RegLine*>;
RegValues ValuesOf(const RegDocument& document, std::string_view path);
// The value of that name as ValuesOf gives it, or nullptr.
const RegLine* FindRegValue(const RegDocument& document, std::string_view path, std::string_view name);

// Sets each (name, text) as a text value of the key, in one pass: a value that exists keeps its
// place, its spelling and its trailing comment; one that is absent is added after the last value
// of the key's last section (a new section at the end when there is none). A value that already
// holds that text is left as it was.
void SetRegTexts(RegDocument& document, std::string_view path,
                 const std::vector<std::pair<std::string, std::string>>& values);
void SetRegText(RegDocument& document, std::string_view path, const std::string& name, const std::string& text);

}  // namespace core
