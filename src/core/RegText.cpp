#include "core/RegText.h"

#include <cstdint>
#include <unordered_map>

namespace core {

namespace {

constexpr std::string_view Regedit4Header = "REGEDIT4";
constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view line) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16LE to UTF-8; an odd last byte is dropped and a lone surrogate becomes U+FFFD, so
// any bytes give a text.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  const std::size_t units = bytes.size() / 2;
  auto unitAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = unitAt(i);
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
      const std::uint32_t low = unitAt(i + 1);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  RegDocument Parse() {
    RegDocument document;
    bool headerSeen = false;
    std::string_view raw;
    while (NextLine(raw)) {
      const std::string_view line = Trim(raw);
      if (line.empty()) continue;
      if (!headerSeen) {
        if (line == Regedit4Header) {
          headerSeen = true;
        } else if (line == Version5Header) {
          headerSeen = true;
          unicode_ = true;
        } else {
          Fail("not a registry file: it does not begin with REGEDIT4");
        }
        continue;
      }
      if (line.front() == ';') {
        RegEntry comment{RegEntry::Kind::Comment, {}, RegType::Other, std::string(line)};
        if (document.Sections.empty()) {
          document.Preamble.push_back(std::move(comment.Data));
        } else {
          document.Sections.back().Entries.push_back(std::move(comment));
        }
        continue;
      }
      if (line.front() == '[') {
        const std::size_t close = line.rfind(']');
        if (close == std::string_view::npos || close + 1 != line.size()) Fail("a section line must end with ']'");
        document.Sections.push_back({std::string(line.substr(1, close - 1)), {}});
        continue;
      }
      if (document.Sections.empty()) Fail("a value before the first section");
      document.Sections.back().Entries.push_back(ParseValue(line));
    }
    return document;
  }

 private:
  bool NextLine(std::string_view& line) {
    if (at_ > text_.size() || (at_ == text_.size() && lineNumber_ > 0)) return false;
    const std::size_t end = text_.find('\n', at_);
    const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    line = text_.substr(at_, stop - at_);
    at_ = stop + 1;
    ++lineNumber_;
    return true;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw RegParseError("line " + std::to_string(lineNumber_) + ": " + what);
  }

  // A quoted text from line[0] == '"'; at is left after the closing quote.
  std::string ParseQuoted(std::string_view line, std::size_t& at) const {
    std::string out;
    for (at = 1; at < line.size(); ++at) {
      const char c = line[at];
      if (c == '"') {
        ++at;
        return out;
      }
      // Only \\ and \" are escapes; any other backslash stands for itself.
      if (c == '\\' && at + 1 < line.size() && (line[at + 1] == '\\' || line[at + 1] == '"')) {
        out += line[++at];
      } else {
        out += c;
      }
    }
    Fail("a quoted text without its closing quote");
  }

  std::string ParseHexBytes(std::string_view list) const {
    std::string bytes;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      const std::string_view token = Trim(list.substr(0, comma));
      const bool last = comma == std::string_view::npos;
      list = last ? std::string_view{} : list.substr(comma + 1);
      if (token.empty() && last) break;
      if (token.empty() || token.size() > 2) Fail("bad hexadecimal data");
      int value = 0;
      for (const char c : token) {
        const int digit = HexDigit(c);
        if (digit < 0) Fail("bad hexadecimal data");
        value = value * 16 + digit;
      }
      bytes += static_cast<char>(value);
    }
    return bytes;
  }

  std::string TextFromBytes(const std::string& bytes) const {
    if (unicode_) {
      std::string_view units(bytes);
      units.remove_suffix(units.size() % 2);
      if (units.size() >= 2 && units[units.size() - 2] == '\0' && units.back() == '\0') units.remove_suffix(2);
      return Utf16LeToUtf8(units);
    }
    if (!bytes.empty() && bytes.back() == '\0') return bytes.substr(0, bytes.size() - 1);
    return bytes;
  }

  RegEntry ParseValue(std::string_view line) {
    RegEntry entry;
    std::size_t at = 0;
    if (line.front() == '@') {
      entry.What = RegEntry::Kind::DefaultValue;
      at = 1;
    } else if (line.front() == '"') {
      entry.Name = ParseQuoted(line, at);
    } else {
      Fail("expected a value, a section or a comment");
    }
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size() || line[at] != '=') Fail("expected '=' after the value name");
    ++at;
    while (at < line.size() && IsBlank(line[at])) ++at;
    std::string_view data = line.substr(at);

    if (!data.empty() && data.front() == '"') {
      std::size_t end = 0;
      entry.Data = ParseQuoted(data, end);
      if (end != data.size()) Fail("text after the closing quote");
      return entry;
    }

    std::string joined(data);
    std::string_view raw;
    while (!joined.empty() && joined.back() == '\\') {
      joined.pop_back();
      if (!NextLine(raw)) break;
      joined += Trim(raw);
    }
    // Kept as it will be read back from a line of its own.
    joined = std::string(Trim(joined));
    const std::string_view typed(joined);

    if (typed == "-") {
      entry.Type = RegType::Other;
    } else if (typed.starts_with("dword:")) {
      const std::string_view digits = typed.substr(6);
      if (digits.empty() || digits.size() > 8) Fail("bad dword data");
      for (const char c : digits) {
        if (HexDigit(c) < 0) Fail("bad dword data");
      }
      entry.Type = RegType::Other;
    } else if (typed.starts_with("hex:")) {
      ParseHexBytes(typed.substr(4));
      entry.Type = RegType::Other;
    } else if (typed.starts_with("hex(")) {
      const std::size_t close = typed.find("):");
      if (close == std::string_view::npos || close <= 4 || close > 12) Fail("bad value type");
      std::uint32_t type = 0;
      for (const char c : typed.substr(4, close - 4)) {
        const int digit = HexDigit(c);
        if (digit < 0) Fail("bad value type");
        type = type * 16 + static_cast<std::uint32_t>(digit);
      }
      const std::string bytes = ParseHexBytes(typed.substr(close + 2));
      if (type == 1 || type == 2) {
        entry.Type = type == 1 ? RegType::Text : RegType::ExpandText;
        entry.Data = TextFromBytes(bytes);
        return entry;
      }
      entry.Type = RegType::Other;
    } else {
      Fail("unknown value data");
    }
    entry.Data = joined;
    return entry;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int lineNumber_ = 0;
  bool unicode_ = false;
};

bool HasControl(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
}

void AppendHex(std::string& out, std::size_t lineStart, const char* type, std::string_view bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  out += type;
  std::string data(bytes);
  data += '\0';
  for (std::size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
    if (i + 1 == data.size()) break;
    out += ',';
    // Wrapped as exports do, so that lines stay readable.
    if (out.size() - lineStart >= 76) {
      out += "\\\n  ";
      lineStart = out.size() - 2;
    }
  }
}

}  // namespace

RegDocument ParseRegText(std::string_view text) {
  std::string decoded;
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  } else if (text.starts_with("\xFF\xFE")) {
    decoded = Utf16LeToUtf8(text.substr(2));
    text = decoded;
  }
  return Parser(text).Parse();
}

std::string WriteRegText(const RegDocument& document) {
  std::string out(Regedit4Header);
  out += "\n\n";
  for (const auto& comment : document.Preamble) out += comment + "\n";
  if (!document.Preamble.empty()) out += '\n';
  for (const auto& section : document.Sections) {
    out += '[' + section.Path + "]\n";
    for (const auto& entry : section.Entries) {
      const std::size_t lineStart = out.size();
      if (entry.What == RegEntry::Kind::Comment) {
        out += entry.Data;
        out += '\n';
        continue;
      }
      if (entry.What == RegEntry::Kind::DefaultValue) {
        out += '@';
      } else {
        AppendQuoted(out, entry.Name);
      }
      out += '=';
      switch (entry.Type) {
        case RegType::Text:
          if (HasControl(entry.Data)) {
            AppendHex(out, lineStart, "hex(1):", entry.Data);
          } else {
            AppendQuoted(out, entry.Data);
          }
          break;
        case RegType::ExpandText:
          AppendHex(out, lineStart, "hex(2):", entry.Data);
          break;
        case RegType::Other:
          out += entry.Data;
          break;
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

bool RegNamesEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

const RegEntry* FindRegValue(const RegDocument& document, std::string_view path, std::string_view name) {
  // Later values win, as when such a file is imported.
  const RegEntry* found = nullptr;
  for (const auto& section : document.Sections) {
    if (!RegNamesEqual(section.Path, path)) continue;
    for (const auto& entry : section.Entries) {
      if (entry.What == RegEntry::Kind::Value && RegNamesEqual(entry.Name, name)) found = &entry;
    }
  }
  return found;
}

void SetRegText(RegDocument& document, std::string_view path, const std::string& name,
                const std::string& text) {
  SetRegTexts(document, path, {{name, text}});
}

void SetRegTexts(RegDocument& document, std::string_view path,
                 const std::vector<std::pair<std::string, std::string>>& values) {
  struct Where {
    std::size_t Section;
    std::size_t Entry;
  };
  const auto lowered = [](std::string_view name) {
    std::string out(name);
    for (char& c : out) c = LowerAscii(c);
    return out;
  };
  std::unordered_map<std::string, Where> index;
  std::size_t target = document.Sections.size();
  for (std::size_t s = 0; s < document.Sections.size(); ++s) {
    const RegSection& section = document.Sections[s];
    if (!RegNamesEqual(section.Path, path)) continue;
    target = s;
    for (std::size_t e = 0; e < section.Entries.size(); ++e) {
      if (section.Entries[e].What == RegEntry::Kind::Value) index[lowered(section.Entries[e].Name)] = {s, e};
    }
  }
  for (const auto& [name, text] : values) {
    const auto [place, added] = index.try_emplace(lowered(name), Where{});
    if (!added) {
      RegEntry& entry = document.Sections[place->second.Section].Entries[place->second.Entry];
      entry.Type = RegType::Text;
      entry.Data = text;
      continue;
    }
    if (target == document.Sections.size()) document.Sections.push_back({std::string(path), {}});
    auto& entries = document.Sections[target].Entries;
    place->second = {target, entries.size()};
    entries.push_back({RegEntry::Kind::Value, name, RegType::Text, text});
  }
}

}  // namespace core
