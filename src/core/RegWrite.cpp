// Writing a registry export document back in the header, encoding and line ends it was read in.
#include <string>

#include "core/Ascii.h"
#include "core/RegText.h"
#include "core/TextEncoding.h"

namespace core {

namespace {

constexpr std::string_view Regedit4Header = "REGEDIT4";
constexpr std::string_view Version5Header = "Windows Registry Editor Version 5.00";

std::string_view EndOf(const RegDocument& document) {
  if (document.Encoding == RegEncoding::Utf16Le) return "\r\n";
  switch (document.LineEnd) {
    case RegLineEnd::Lf: return "\n";
    case RegLineEnd::CrLf: return "\r\n";
    case RegLineEnd::Cr: return "\r";
  }
  return "\n";
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
  }
  out += '"';
}

// type then the bytes in hexadecimal, wrapped as exports do, so that lines stay readable.
void AppendHex(std::string& out, std::size_t lineStart, std::string_view type, std::string_view bytes,
               std::string_view end) {
  static constexpr char Digits[] = "0123456789abcdef";
  out += type;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out += Digits[byte >> 4];
    out += Digits[byte & 0xF];
    if (i + 1 == bytes.size()) break;
    out += ',';
    if (out.size() - lineStart >= 76) {
      out += '\\';
      out += end;
      out += "  ";
      lineStart = out.size() - 2;
    }
  }
}

// A text's bytes with its terminating zero: UTF-16LE under a Version 5.00 header.
std::string TextBytes(const RegDocument& document, std::string_view text) {
  if (document.Header == RegHeader::Version5) return Utf8ToUtf16Le(text) + std::string(2, '\0');
  return std::string(text) + '\0';
}

void AppendValue(std::string& out, const RegDocument& document, const RegLine& line, std::string_view end) {
  const std::size_t lineStart = out.size();
  if (line.IsDefault) {
    out += '@';
  } else {
    AppendQuoted(out, line.Name);
  }
  out += '=';
  if (line.What == RegLine::Kind::DeleteValue) {
    out += '-';
    return;
  }
  switch (line.Type) {
    case RegType::Text:
      // A line break or other control character cannot stand in a quoted text, nor can bytes
      // that are not UTF-8 in a file that is read as UTF-8.
      if (HasControl(line.Data) || !IsUtf8(line.Data)) {
        AppendHex(out, lineStart, "hex(1):", TextBytes(document, line.Data), end);
      } else {
        AppendQuoted(out, line.Data);
      }
      break;
    case RegType::ExpandText:
      AppendHex(out, lineStart, "hex(2):", TextBytes(document, line.Data), end);
      break;
    case RegType::Other:
      out += line.Data;
      break;
  }
}

void AppendLine(std::string& out, const RegDocument& document, const RegLine& line, std::string_view end) {
  if (line.HasRaw) {
    // As read, each line end made the document's own.
    const std::string_view raw = std::string_view(document.Text).substr(line.RawBegin, line.RawEnd - line.RawBegin);
    if (end == "\n" && raw.find('\r') == std::string_view::npos) {
      out += raw;
    } else {
      for (std::size_t at = 0; at < raw.size(); ++at) {
        if (raw[at] == '\r' || raw[at] == '\n') {
          if (raw[at] == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n') ++at;
          out += end;
        } else {
          out += raw[at];
        }
      }
    }
    out += end;
    return;
  }
  switch (line.What) {
    case RegLine::Kind::Blank:
      break;
    case RegLine::Kind::Header:
      out += document.Header == RegHeader::Version5 ? Version5Header : Regedit4Header;
      break;
    case RegLine::Kind::Comment:
      out += line.Data;
      break;
    case RegLine::Kind::Skipped:
    case RegLine::Kind::BadKey:
      return;  // only ever read from a file, so never without its lines
    case RegLine::Kind::Key:
    case RegLine::Kind::DeleteKey:
      out += line.What == RegLine::Kind::DeleteKey ? "[-" : "[";
      out += line.Path;
      out += ']';
      break;
    case RegLine::Kind::Value:
    case RegLine::Kind::DeleteValue:
      AppendValue(out, document, line, end);
      break;
  }
  out += line.Trailing;
  out += end;
  for (const std::string& comment : line.InnerComments) {
    out += comment;
    out += end;
  }
}

}  // namespace

std::string WriteRegText(const RegDocument& document) {
  const std::string_view end = EndOf(document);
  std::string text;
  if (document.Lines.empty()) {
    text += document.Header == RegHeader::Version5 ? Version5Header : Regedit4Header;
    text += end;
    text += end;
  }
  for (const RegLine& line : document.Lines) AppendLine(text, document, line, end);
  switch (document.Encoding) {
    case RegEncoding::Utf8:
    case RegEncoding::Windows1252:
      return text;
    case RegEncoding::Utf8WithBom:
      return "\xEF\xBB\xBF" + text;
    case RegEncoding::Utf16Le:
      return "\xFF\xFE" + Utf8ToUtf16Le(text);
  }
  return text;
}

}  // namespace core
