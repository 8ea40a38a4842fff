// TextToColor never crashes, and a colour it reads is written as a text that reads back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/ColorText.h"
#include "core/NumberText.h"
#include "FuzzCheck.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const Color color = TextToColor(text);
    const std::string written = ColorToText(color);
    Check(TextToColor(written) == color);
    Check(ColorToText(TextToColor(written)) == written);
  } catch (const ConvertError&) {
  }
  if (size >= 4) {
    Color color = 0;
    std::memcpy(&color, data, 4);
    Check(TextToColor(ColorToText(color)) == color);
  }
  return 0;
}
