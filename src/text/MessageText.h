#pragma once
// The lines of a message box: its text broken to a width, toolkit neutral so that the tests can
// measure it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The widest a message box may be, in pixels, on a screen this wide: two thirds of it.
int MessageBoxMaxWidth(int screenWidth);

// Breaks text into lines no wider than maxWidth as width measures them: at its own line breaks,
// then between words; a word that is wider by itself (a long path) is broken after its last
// '/' that fits, else between characters. A line is never empty of text unless the text had an
// empty line there; trailing spaces of a broken line are dropped.
std::vector<std::string> WrapMessage(std::string_view text, int maxWidth,
                                     const std::function<int(std::string_view)>& width);

}  // namespace platform
