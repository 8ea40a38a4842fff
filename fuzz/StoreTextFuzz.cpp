// The store text parser: never crashes; whatever parses, written and parsed again, gives the same
// values and keeps the same lines; the program's values laid over it read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/RegText.h"
#include "core/TextEncoding.h"
#include "FuzzCheck.h"

using namespace core;

namespace {

const std::string OurKey = "HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick";

// Every key path the document names, and ours.
std::vector<std::string> PathsOf(const RegDocument& document) {
  std::vector<std::string> paths{OurKey};
  for (const RegLine& line : document.Lines) {
    if (line.What == RegLine::Kind::Key) paths.push_back(line.Path);
  }
  return paths;
}

bool SameValues(const RegDocument& a, const RegDocument& b) {
  for (const std::string& path : PathsOf(a)) {
    const RegValues left = ValuesOf(a, path);
    const RegValues right = ValuesOf(b, path);
    if (left.size() != right.size()) return false;
    for (const auto& [name, line] : left) {
      const auto found = right.find(name);
      if (found == right.end() || found->second->Type != line->Type || found->second->Data != line->Data) return false;
    }
  }
  return true;
}

// The lines kept reads from its file, in order, among the lines of written.
bool KeepsLines(const RegDocument& kept, const RegDocument& written) {
  std::vector<std::string_view> lines;
  for (const RegLine& line : written.Lines) {
    for (const std::string_view raw : RawLinesOf(written, line)) lines.push_back(raw);
  }
  std::size_t at = 0;
  for (const RegLine& line : kept.Lines) {
    for (const std::string_view raw : RawLinesOf(kept, line)) {
      while (at < lines.size() && lines[at] != raw) ++at;
      if (at == lines.size()) return false;
      ++at;
    }
  }
  return true;
}

std::vector<std::string_view> Reasons(const RegDocument& document) {
  std::vector<std::string_view> reasons;
  for (const RegSkip& skip : document.Skipped) reasons.push_back(skip.Reason);
  return reasons;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  try {
    const RegDocument document = ParseRegText(input);
    const std::string written = WriteRegText(document);
    const RegDocument again = ParseRegText(written);
    Check(SameValues(document, again));
    Check(KeepsLines(document, again));
    Check(Reasons(again) == Reasons(document) && again.SkippedCount == document.SkippedCount);
    Check(again.Header == document.Header);
    Check(WriteRegText(again) == written);

    // A shutdown write over it: our values read back as written, every other line kept.
    RegDocument updated = document;
    const std::string head = input.substr(0, 200);
    const std::string picture = IsUtf8(head) ? head : "/p/a.bmp";
    SetRegTexts(updated, OurKey, {{"Picture", picture}, {"Top", "7"}, {"LEDOnIn", "clRed"}});
    const RegDocument reread = ParseRegText(WriteRegText(updated));
    const RegValues values = ValuesOf(reread, OurKey);
    const auto text = [&](const std::string& name) {
      const auto found = values.find(name);
      return found == values.end() || found->second->Type != RegType::Text ? std::string("<none>") : found->second->Data;
    };
    Check(text("picture") == picture && text("top") == "7" && text("ledonin") == "clRed");
    Check(KeepsLines(updated, reread));
    Check(Reasons(reread) == Reasons(document));
  } catch (const RegParseError&) {
    // Not a settings file at all: refused, which is all that is asked.
  }

  // Any bytes stored as a text come back as they were and add no value or key.
  RegDocument document;
  SetRegTexts(document, OurKey, {{"Picture", input}, {"Hide", "false"}});
  const RegDocument again = ParseRegText(WriteRegText(document));
  Check(again.Skipped.empty() && ValuesOf(again, OurKey).size() == 2);
  const RegLine* picture = FindRegValue(again, OurKey, "picture");
  Check(picture != nullptr && picture->Type == RegType::Text && picture->Data == input);
  return 0;
}
