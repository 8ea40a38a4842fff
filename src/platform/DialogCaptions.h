#pragma once
// Where and in which font the dialogs' captions are drawn: one toolkit-neutral plan that the
// X11 widgets draw from and the tests measure. Captions are drawn in a condensed face at the
// layouts' sizes; a caption that still does not fit its room gets a smaller font, never a
// larger box.
#include <string>
#include <vector>

#include "text/Font.h"
#include "picture/Geometry.h"
#include "platform/Widgets.h"

namespace platform {

// The faces the dialogs draw in: the layouts' sans-serif faces become DejaVu Sans Condensed,
// their serif faces DejaVu Serif Condensed, at ten elevenths of the layouts' character height
// (11 px becomes 10 px); colour and weight stay. A dialog face is kept as it is.
inline constexpr const char* DialogSans = "DejaVu Sans Condensed";
inline constexpr const char* DialogSerif = "DejaVu Serif Condensed";
Font DialogFace(const Font& font);

// The marks of check boxes and radio buttons, and the gap to their caption.
inline constexpr int CheckMarkSide = 13;
inline constexpr int RadioMarkSide = 12;
inline constexpr int MarkGap = 4;
// A group caption starts this far from the frame's left edge.
inline constexpr int GroupCaptionIndent = 8;
// The choices of a radio group are indented this far.
inline constexpr int RadioItemIndent = 8;
// Nothing is shrunk below this many pixels.
inline constexpr int SmallestCaptionPixels = 6;

// The font at em size pixels.
Font AtPixels(const Font& font, int pixels);
// The largest font no larger than font whose text is at most width wide (down to the smallest).
Font FitToWidth(const Font& font, const std::string& text, int width);
// The line height (ascent + descent) of a font.
int LineHeight(const Font& font);

struct CaptionPlace {
  std::string Text;
  platform::Font Font;  // the dialog face, fitted
  Point Origin;     // top-left of the text's line box, form client coordinates
  Rect Room;        // what the text may cover
  Rect Control;     // the control's box: the ink never leaves it
  bool Clipped = false;  // list items: cut at the room's right edge rather than shrunk
};

// A list's item height, and the largest dialog font whose line fits it.
int ListItemHeight(const Widget& widget);
Font ListFont(const Widget& widget);

// The rows of a radio group's choices, in order.
std::vector<Rect> RadioRows(const RadioGroup& group);

// The captions of a widget: a label's, button's or check box's text; a group box's caption;
// a radio group's caption and then each choice's; each visible item of a list.
std::vector<CaptionPlace> CaptionsOf(const Widget& widget);

}  // namespace platform
