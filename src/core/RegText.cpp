// Reading a registry export text into a document that keeps every line.
#include "core/RegText.h"

#include <cstdint>

#include "core/Ascii.h"
#include "core/TextEncoding.h"

namespace core {

namespace {

constexpr std::string_view Regedit4Header = "REGEDIT4";
constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view Trim(std::string_view text) {
  text = TrimLeft(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsCommentStart(char c) { return c == ';' || c == '#'; }

// Nothing, or blanks and a ';' comment: what may follow a value or a key on its line.
bool IsTrailing(std::string_view rest) {
  rest = TrimLeft(rest);
  return rest.empty() || rest.front() == ';';
}

bool HasHighBytes(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// A line that does not parse; the parser skips it and goes on.
struct Skip {
  std::string_view Reason;
};

// The lines of a text one by one, split at CRLF, LF or a lone CR.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  // The next line, without its line end.
  std::string_view Take() {
    const std::size_t start = at_;
    std::size_t stop = start;
    while (stop < text_.size() && text_[stop] != '\n' && text_[stop] != '\r') ++stop;
    at_ = stop;
    if (stop < text_.size()) {
      RegLineEnd end = RegLineEnd::Lf;
      if (text_[stop] == '\r') {
        end = stop + 1 < text_.size() && text_[stop + 1] == '\n' ? RegLineEnd::CrLf : RegLineEnd::Cr;
      }
      at_ += end == RegLineEnd::CrLf ? 2 : 1;
      if (!endSeen_) firstEnd_ = end;
      endSeen_ = true;
    }
    ++taken_;
    return text_.substr(start, stop - start);
  }
  std::size_t Taken() const { return taken_; }  // the number of the line last taken
  RegLineEnd FirstEnd() const { return firstEnd_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t taken_ = 0;
  bool endSeen_ = false;
  RegLineEnd firstEnd_ = RegLineEnd::Lf;
};

class Parser {
 public:
  explicit Parser(RegDocument& document) : document_(document), lines_(document_.Text) {}

  void Parse() {
    bool headerSeen = false;
    bool keySeen = false;
    while (!lines_.AtEnd()) {
      const std::string_view physical = lines_.Take();
      const std::size_t first = lines_.Taken() - 1;
      last_ = physical;
      const std::string_view line = Trim(physical);
      RegLine parsed;
      if (!headerSeen) {
        if (line.empty()) {
          parsed.What = RegLine::Kind::Blank;
        } else if (line == Regedit4Header || line == Version5Header) {
          headerSeen = true;
          parsed.What = RegLine::Kind::Header;
          document_.Header = line == Version5Header ? RegHeader::Version5 : RegHeader::Regedit4;
        } else {
          throw RegParseError("line " + std::to_string(first + 1) +
                              ": not a settings file: it does not begin with REGEDIT4");
        }
      } else {
        cutShort_ = false;
        try {
          parsed = ParseLine(line, keySeen);
        } catch (const Skip& skip) {
          parsed = RegLine{};
          parsed.What = line.front() == '[' ? RegLine::Kind::BadKey : RegLine::Kind::Skipped;
          parsed.EndsInContinuation = cutShort_;
          if (document_.Skipped.size() < RegDocument::MaxListedSkips) {
            document_.Skipped.push_back({first + 1, skip.Reason});
          }
          ++document_.SkippedCount;
        }
      }
      if (parsed.What == RegLine::Kind::Key || parsed.What == RegLine::Kind::DeleteKey ||
          parsed.What == RegLine::Kind::BadKey) {
        keySeen = true;
      }
      document_.EndsOpen = open_ && parsed.What != RegLine::Kind::Value;
      const bool keep = !rewrite_ || parsed.What != RegLine::Kind::Value;
      rewrite_ = false;
      if (keep) {
        parsed.HasRaw = true;
        parsed.RawBegin = Offset(physical);
        parsed.RawEnd = Offset(last_) + last_.size();
        // A run of blank, comment or skipped lines is one line of the document.
        const auto kind = parsed.What;
        if (!document_.Lines.empty() && (kind == RegLine::Kind::Blank || kind == RegLine::Kind::Comment ||
                                         kind == RegLine::Kind::Skipped)) {
          RegLine& previous = document_.Lines.back();
          if (previous.What == kind && previous.HasRaw) {
            previous.RawEnd = parsed.RawEnd;
            previous.EndsInContinuation = parsed.EndsInContinuation;
            continue;
          }
        }
      }
      document_.Lines.push_back(std::move(parsed));
    }
    document_.LineEnd = lines_.FirstEnd();
    // Only white space: an empty document.
    if (!headerSeen) document_ = RegDocument{};
  }

 private:
  RegLine ParseLine(std::string_view line, bool keySeen) {
    RegLine parsed;
    if (line.empty()) return parsed;
    if (IsCommentStart(line.front())) {
      parsed.What = RegLine::Kind::Comment;
      return parsed;
    }
    if (line.front() == '[') return ParseKey(line);
    if (line.front() != '"' && line.front() != '@') throw Skip{"not a key, a value or a comment"};
    if (!keySeen) throw Skip{"a value before the first key"};
    return ParseValue(line);
  }

  static RegLine ParseKey(std::string_view line) {
    // The last ']' that only blanks or a comment follow; "[a]b]" is the key "a]b".
    std::size_t close = std::string_view::npos;
    for (std::size_t at = line.find(']'); at != std::string_view::npos; at = line.find(']', at + 1)) {
      if (IsTrailing(line.substr(at + 1))) close = at;
    }
    if (close == std::string_view::npos) {
      throw Skip{line.find(']') == std::string_view::npos
                     ? "a key without its closing ']'; the values under it are ignored"
                     : "text after the key's closing ']'; the values under it are ignored"};
    }
    RegLine parsed;
    std::string_view path = line.substr(1, close - 1);
    parsed.What = RegLine::Kind::Key;
    if (path.starts_with('-')) {
      parsed.What = RegLine::Kind::DeleteKey;
      path.remove_prefix(1);
    }
    if (Trim(path).empty() || path.find_first_not_of('\\') == std::string_view::npos) {
      throw Skip{"a key without a name; the values under it are ignored"};
    }
    parsed.Path = std::string(path);
    parsed.Trailing = std::string(line.substr(close + 1));
    return parsed;
  }

  // A quoted text from line[at] == '"'; at is left after the closing quote. \\ \" \n \r are
  // escapes; any other backslash stands for itself.
  static std::string ParseQuoted(std::string_view line, std::size_t& at, const char* what) {
    std::string out;
    for (++at; at < line.size(); ++at) {
      const char c = line[at];
      if (c == '"') {
        ++at;
        return out;
      }
      if (c == '\\' && at + 1 < line.size()) {
        const char escaped = line[at + 1];
        // The registry editor refuses a zero written into a text.
        if (escaped == '0') throw Skip{"a '\\0' inside a quoted text"};
        if (escaped == '\\' || escaped == '"' || escaped == 'n' || escaped == 'r') {
          out += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
          ++at;
          continue;
        }
      }
      out += c;
    }
    throw Skip{what};
  }

  static std::string ParseHexBytes(std::string_view list) {
    std::string bytes;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view token = Trim(list.substr(0, comma));
      const bool last = comma == std::string_view::npos;
      list = last ? std::string_view{} : list.substr(comma + 1);
      if (token.empty() && last) break;
      if (token.empty() || token.size() > 2) throw Skip{"bad hexadecimal data"};
      int value = 0;
      for (const char c : token) {
        const int digit = HexDigit(c);
        if (digit < 0) throw Skip{"bad hexadecimal data"};
        value = value * 16 + digit;
      }
      bytes += static_cast<char>(value);
    }
    return bytes;
  }

  std::string TextFromBytes(const std::string& bytes) {
    if (document_.Header == RegHeader::Version5) {
      std::string_view units(bytes);
      units.remove_suffix(units.size() % 2);
      if (units.size() >= 2 && units[units.size() - 2] == '\0' && units.back() == '\0') units.remove_suffix(2);
      return Utf16LeToUtf8(units);
    }
    std::string_view text(bytes);
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    if (document_.Encoding == RegEncoding::Windows1252 && HasHighBytes(text)) {
      rewrite_ = true;
      return Windows1252ToUtf8(text);
    }
    return std::string(text);
  }

  // The hexadecimal list that starts on line, with the lines its '\' continuations take.
  std::string HexList(std::string_view list, RegLine& parsed) {
    std::string joined;
    for (;;) {
      const std::size_t semicolon = list.find(';');
      const std::string_view content = Trim(list.substr(0, semicolon));
      const std::string_view comment = semicolon == std::string_view::npos ? "" : list.substr(semicolon);
      if (!content.ends_with('\\')) {
        joined += content;
        // Kept from the end of the data: the blanks before the comment too.
        const std::size_t end = static_cast<std::size_t>(content.data() + content.size() - list.data());
        if (!comment.empty()) parsed.Trailing = std::string(list.substr(end));
        return joined;
      }
      const std::string_view before = Trim(content.substr(0, content.size() - 1));
      // Only a '\' right after a comma continues the list. Any other ends the value there, and
      // the next line is read as a line of its own, as the registry editor imports it.
      if (!before.ends_with(',')) throw Skip{"a '\\' without a comma before it ends the hexadecimal data"};
      joined += before;
      if (!comment.empty()) parsed.InnerComments.emplace_back(comment);
      // Blank and ';' lines inside the continuation are passed over, as on import; a '#' line
      // ends the value, and is then read as the comment it is.
      for (;;) {
        if (lines_.AtEnd()) {
          // Written anew without the '\', so that lines added after it are not taken into it.
          rewrite_ = open_ = true;
          return joined;
        }
        const LineCursor beforeLine = lines_;
        const std::string_view taken = lines_.Take();
        const std::string_view following = Trim(taken);
        if (!following.empty() && following.front() == '#') {
          lines_ = beforeLine;
          cutShort_ = true;
          throw Skip{"a '#' comment inside the hexadecimal data ends it"};
        }
        last_ = taken;
        if (following.empty()) continue;
        if (following.front() == ';') {
          parsed.InnerComments.emplace_back(following);
          continue;
        }
        list = following;
        break;
      }
    }
  }

  RegLine ParseValue(std::string_view line) {
    RegLine parsed;
    parsed.What = RegLine::Kind::Value;
    std::size_t at = 0;
    if (line.front() == '@') {
      parsed.IsDefault = true;
      at = 1;
    } else {
      parsed.Name = ParseQuoted(line, at, "a value name without its closing quote");
    }
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size() || line[at] != '=') throw Skip{"no '=' after the value name"};
    ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::string_view data = line.substr(at);

    if (data.starts_with('"')) {
      std::size_t end = 0;
      parsed.Data = ParseQuoted(data, end, "a text without its closing quote");
      if (!IsTrailing(data.substr(end))) throw Skip{"text after the closing quote"};
      parsed.Trailing = std::string(data.substr(end));
      return parsed;
    }
    if (data.starts_with('-')) {
      if (!IsTrailing(data.substr(1))) throw Skip{"unknown value data"};
      parsed.What = RegLine::Kind::DeleteValue;
      parsed.Trailing = std::string(data.substr(1));
      return parsed;
    }
    parsed.Type = RegType::Other;
    if (data.starts_with("dword:")) {
      const std::string_view rest = TrimLeft(data.substr(6));
      std::size_t digits = 0;
      while (digits < rest.size() && HexDigit(rest[digits]) >= 0) ++digits;
      if (digits == 0 || digits > 8 || !IsTrailing(rest.substr(digits))) {
        throw Skip{"a dword needs one to eight hexadecimal digits"};
      }
      parsed.Data = "dword:" + std::string(rest.substr(0, digits));
      parsed.Trailing = std::string(rest.substr(digits));
      return parsed;
    }
    std::uint32_t type = 0;
    std::size_t listStart = 0;
    if (data.starts_with("hex:")) {
      type = 3;
      listStart = 4;
    } else if (data.starts_with("hex(")) {
      const std::size_t close = data.find("):");
      if (close == std::string_view::npos || close <= 4 || close > 12) throw Skip{"an unknown value type"};
      for (const char c : data.substr(4, close - 4)) {
        const int digit = HexDigit(c);
        if (digit < 0) throw Skip{"an unknown value type"};
        type = type * 16 + static_cast<std::uint32_t>(digit);
      }
      listStart = close + 2;
    } else {
      throw Skip{data.empty() ? "no data after '='" : "unknown value data"};
    }
    const std::string list = HexList(data.substr(listStart), parsed);
    const std::string bytes = ParseHexBytes(list);
    if (data.starts_with("hex(") && (type == 1 || type == 2)) {
      parsed.Type = type == 1 ? RegType::Text : RegType::ExpandText;
      parsed.Data = TextFromBytes(bytes);
    } else {
      parsed.Data = std::string(data.substr(0, listStart)) + list;
    }
    return parsed;
  }

  std::size_t Offset(std::string_view line) const {
    return static_cast<std::size_t>(line.data() - document_.Text.data());
  }

  RegDocument& document_;
  LineCursor lines_;
  std::string_view last_;  // the last line taken
  // The value is written anew rather than as read: a Windows-1252 hexadecimal text (as UTF-8),
  // or a continuation that the end of the file cut off.
  bool rewrite_ = false;
  bool open_ = false;  // the end of the file came inside a continuation
  bool cutShort_ = false;  // the line being read was skipped where a '#' line cut its continuation
};

}  // namespace

std::string DecodeRegBytes(std::string_view bytes, RegEncoding* encoding) {
  RegEncoding found = RegEncoding::Utf8;
  std::string text;
  if (bytes.starts_with("\xFF\xFE")) {
    found = RegEncoding::Utf16Le;
    text = Utf16LeToUtf8(bytes.substr(2));
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      found = RegEncoding::Utf8WithBom;
      bytes.remove_prefix(3);
    }
    if (IsUtf8(bytes)) {
      text = bytes;
    } else {
      found = RegEncoding::Windows1252;
      text = Windows1252ToUtf8(bytes);
    }
  }
  if (encoding != nullptr) *encoding = found;
  return text;
}

RegDocument ParseRegText(std::string_view bytes) {
  RegDocument document;
  document.Text = DecodeRegBytes(bytes, &document.Encoding);
  const std::string& text = document.Text;
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) {
    int line = 1;
    for (std::size_t at = 0; at < zero; ++at) line += text[at] == '\n' ? 1 : 0;
    throw RegParseError("line " + std::to_string(line) + ": not a text file: it holds a zero byte");
  }
  Parser(document).Parse();
  return document;
}

std::vector<std::string_view> RawLinesOf(const RegDocument& document, const RegLine& line) {
  if (!line.HasRaw) return {};
  const std::string_view raw = std::string_view(document.Text).substr(line.RawBegin, line.RawEnd - line.RawBegin);
  std::vector<std::string_view> lines;
  LineCursor cursor(raw);
  while (!cursor.AtEnd()) lines.push_back(cursor.Take());
  // An empty last line of the range has no line end after it to be split at.
  if (raw.empty() || raw.back() == '\n' || raw.back() == '\r') lines.emplace_back();
  return lines;
}

bool RegNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace core
