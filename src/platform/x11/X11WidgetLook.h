#pragma once
// How the widgets' looks map onto the toolkit: fonts, colours, label texts, captions, marks and
// group frames.
#include <string>
#include <vector>

#include "core/Color.h"
#include "platform/DialogCaptions.h"
#include "text/Font.h"

#include <FL/Enumerations.H>

namespace platform::x11 {

// The dialog face of font (DejaVu Sans or Serif Condensed, regular or bold), registered with
// the toolkit on first use.
Fl_Font ToFlFont(const Font& font);
// The font to draw text in with font's look: its dialog face, or when that lacks a character of
// text, a face that has it (the toolkit draws a text in one font, and a lacking one as a box).
Fl_Font ToFlFont(const Font& font, const std::string& text);
// The same for a toolkit font slot that stands for family (the toolkit's own "sans", say).
Fl_Font FontForText(Fl_Font usual, const std::string& family, bool bold, const std::string& text);
// One past the highest toolkit font slot the dialogs may have used (the toolkit's own and ours).
Fl_Font FontSlotsEnd();
// The dialog face's size in pixels.
int ToFlSize(const Font& font);
Fl_Color ToFlColor(core::Color color);
// A caption for a widget or menu whose '&' marks a shortcut: "&&" shows one '&'.
std::string LiteralLabel(const std::string& text);

// Draws a caption where the plan puts it, clipped to its control.
void DrawCaption(const CaptionPlace& caption);
// A dotted focus frame around a caption's text, inside its control.
void DrawCaptionFocus(const CaptionPlace& caption);
// A sunken white check box of CheckMarkSide with a bold tick when checked, top-left at x, y,
// at the screen's factor.
void DrawCheckMark(int x, int y, bool checked, int scale);
// A sunken white round radio mark of RadioMarkSide with a solid dot when chosen.
void DrawRadioMark(int x, int y, bool chosen, int scale);

// A toolkit widget drawn as its kind draws it (no label of its own), then its captions.
template <typename Base>
class Captioned final : public Base {
 public:
  Captioned(int x, int y, int w, int h) : Base(x, y, w, h) {}
  std::vector<CaptionPlace> Captions;
  void draw() override {
    Base::draw();
    for (const CaptionPlace& caption : Captions) DrawCaption(caption);
  }
};

// A group box: an etched frame whose top line runs through the caption's middle, the caption
// at the top-left on background.
void DrawGroupFrame(int x, int y, int w, int h, const CaptionPlace* caption, Fl_Color background);

}  // namespace platform::x11
