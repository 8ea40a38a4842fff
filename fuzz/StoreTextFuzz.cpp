// The store text parser: never crashes, and what it parses is written and parsed back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/RegText.h"
#include "FuzzCheck.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  try {
    const RegDocument document = ParseRegText(input);
    const std::string written = WriteRegText(document);
    const RegDocument again = ParseRegText(written);
    Check(again == document);
    Check(WriteRegText(again) == written);
  } catch (const RegParseError&) {
    // Not a registry text: refused, which is all that is asked.
  }

  // Any bytes stored as a text come back as they were and add no value or section.
  const std::string path = "HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick";
  RegDocument document;
  SetRegText(document, path, "Picture", input);
  SetRegText(document, path, "Hide", "false");
  const RegDocument again = ParseRegText(WriteRegText(document));
  Check(again.Sections.size() == 1 && again.Sections[0].Entries.size() == 2);
  const RegEntry* picture = FindRegValue(again, path, "picture");
  Check(picture != nullptr && picture->Type == RegType::Text && picture->Data == input);
  return 0;
}
