#pragma once
// How the widgets' looks map onto the toolkit: fonts, colours, label texts, group frames.
#include <string>

#include "core/Color.h"
#include "platform/Font.h"

#include <FL/Enumerations.H>

namespace platform::x11 {

// "MS Serif" and "SERIFE.FON" are the serif face; every other face is the sans-serif one.
Fl_Font ToFlFont(const Font& font);
// Toolkit sizes are pixels: a pixel height is taken as it is, points count at 96 DPI.
int ToFlSize(const Font& font);
Fl_Color ToFlColor(core::Color color);
// A caption for a widget or menu whose '&' marks a shortcut: "&&" shows one '&'.
std::string LiteralLabel(const std::string& text);

// A group box: an etched frame whose top line runs through the caption's middle, the caption at
// the top-left on background.
void DrawGroupFrame(int x, int y, int w, int h, const std::string& caption, const Font& font, Fl_Color background);
// The height of the caption line that DrawGroupFrame draws.
int GroupCaptionHeight(const Font& font);

}  // namespace platform::x11
