/*
 * Turns colours into text and back through one table of names, falling back to numbers for values
 * the table lacks. What ColorToText writes, TextToColor reads back to the same value, whether it
 * is a name or '$' and hex digits. The table is searched from the top in both directions.
 */
#include "core/ColorText.h"

#include <array>
#include <cstdio>

#include "core/Ascii.h"
#include "core/NumberText.h"

namespace core {

namespace {

struct ColorName {
  const char* Name;
  Color Value;
};

// The size must match the entries: a larger one would leave entries with a null Name, which
// EqualIgnoringAsciiCase would read through.
constexpr std::array<ColorName, 42> ColorNames{{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clNone", clNone},
    // System colours: their position in this run is the index after SystemColorBase.
    {"clScrollBar", SystemColorBase + 0},
    {"clBackground", SystemColorBase + 1},
    {"clActiveCaption", SystemColorBase + 2},
    {"clInactiveCaption", SystemColorBase + 3},
    {"clMenu", SystemColorBase + 4},
    {"clWindow", SystemColorBase + 5},
    {"clWindowFrame", SystemColorBase + 6},
    {"clMenuText", SystemColorBase + 7},
    {"clWindowText", SystemColorBase + 8},
    {"clCaptionText", SystemColorBase + 9},
    {"clActiveBorder", SystemColorBase + 10},
    {"clInactiveBorder", SystemColorBase + 11},
    {"clAppWorkSpace", SystemColorBase + 12},
    {"clHighlight", SystemColorBase + 13},
    {"clHighlightText", SystemColorBase + 14},
    {"clBtnFace", SystemColorBase + 15},
    {"clBtnShadow", SystemColorBase + 16},
    {"clGrayText", SystemColorBase + 17},
    {"clBtnText", SystemColorBase + 18},
    {"clInactiveCaptionText", SystemColorBase + 19},
    {"clBtnHighlight", SystemColorBase + 20},
    {"cl3DDkShadow", SystemColorBase + 21},
    {"cl3DLight", SystemColorBase + 22},
    {"clInfoText", SystemColorBase + 23},
    {"clInfoBk", SystemColorBase + 24},
}};

bool EqualIgnoringAsciiCase(const std::string& text, const char* name) {
  std::size_t at = 0;
  for (; name[at] != '\0'; ++at) {
    // The size check comes first, so a text that is only a prefix of the name, as "clBtn" of
    // "clBtnFace", fails here.
    if (at == text.size() || LowerAscii(text[at]) != LowerAscii(name[at])) return false;
  }
  return at == text.size();
}

}  // namespace

std::string ColorToText(Color color) {
  for (const auto& entry : ColorNames) {
    if (entry.Value == color) return entry.Name;
  }
  // Exactly '$', 8 digits and the closing zero.
  char buffer[10];
  std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
  return buffer;
}

Color TextToColor(const std::string& text) {
  for (const auto& entry : ColorNames) {
    if (EqualIgnoringAsciiCase(text, entry.Name)) return entry.Value;
  }
  // Blanks are not trimmed for names, so " clRed" ends here and throws. The cast restores the bits
  // of negative numbers: "$80000019" comes back negative and becomes 0x80000019 again.
  return static_cast<Color>(TextToNumber(text));
}

}  // namespace core
