#pragma once
#include <string>

namespace platform {

// A toolkit that draws each text in one font shows a box for every character that font lacks.
// The family to draw text in instead: empty when the face fontconfig matches for family (and
// weight) has every character of text, or when fontconfig cannot tell; otherwise the family of
// the face fontconfig ranks first among those that have all of them, or else the most of them.
std::string FallbackFamily(const std::string& family, bool bold, const std::string& text);

}  // namespace platform
