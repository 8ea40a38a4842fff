#pragma once
#include <string>

#include "core/Color.h"

namespace core {

// The identifier ("clRed", "clWindow") when the value has one, else '$' and 8 capital hex digits.
std::string ColorToText(Color color);
// An identifier (ASCII case ignored) or a number text; throws ConvertError.
Color TextToColor(const std::string& text);

}  // namespace core
