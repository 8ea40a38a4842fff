/*
 * Maps the program's fonts, colours and captions to FLTK's, and draws captions, check and radio
 * marks and group frames with FLTK's drawing calls. Text passes through a font slot lookup that
 * may add a fallback face for the characters in it, so the slot table grows as new texts are
 * drawn. The drawing functions change FLTK's current font and colour and leave them changed, while
 * clips and line styles are put back.
 */
#include "platform/x11/X11WidgetLook.h"

#include <cmath>
#include <cstdlib>

#include <deque>
#include <map>

#include "text/FontFallback.h"
#include "text/FontRenderer.h"
#include "platform/SystemColors.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

// The toolkit's font slots of the dialog faces: sans, bold sans, serif, bold serif. The leading
// character of a name is the toolkit's style code (' ' regular, 'B' bold).
constexpr Fl_Font DialogFonts = FL_FREE_FONT;

// The toolkit's name of a face: its style code, then its family.
std::string StyledName(bool bold, const std::string& family) {
  std::string name(1, bold ? 'B' : ' ');
  name.append(family);
  return name;
}

// The fallback faces' slots, after the four dialog faces, registered on first use.
std::deque<std::string> fallbackNames;  // the toolkit keeps the name pointers
std::map<std::string, Fl_Font> fallbackSlots;
bool dialogFontsRegistered = false;

void RegisterDialogFonts() {
  // The toolkit keeps the name pointers: the names live as long as the program.
  static const std::string names[] = {StyledName(false, DialogSans), StyledName(true, DialogSans),
                                      StyledName(false, DialogSerif), StyledName(true, DialogSerif)};
  if (dialogFontsRegistered) return;
  dialogFontsRegistered = true;
  for (int i = 0; i < 4; ++i) Fl::set_font(static_cast<Fl_Font>(DialogFonts + i), names[i].c_str());
}

constexpr core::Color MarkShadow = 0x00808080;   // clGray
constexpr core::Color MarkDark = 0x00404040;
constexpr core::Color MarkLight = 0x00FFFFFF;
constexpr core::Color MarkFace = 0x00C0C0C0;     // clSilver

}  // namespace

// The slot offset follows the order of registration: 2 for serif plus 1 for bold, so bold serif is
// DialogFonts + 3.
Fl_Font ToFlFont(const Font& font) {
  RegisterDialogFonts();
  const Font face = DialogFace(font);
  const int serif = face.Name == DialogSerif ? 2 : 0;
  return DialogFonts + serif + (face.Bold ? 1 : 0);
}

// Returns the usual slot when no fallback family is needed. Otherwise each styled name gets one
// slot, reused on later calls: the first new name takes DialogFonts + 4, the next DialogFonts + 5.
Fl_Font FontForText(Fl_Font usual, const std::string& family, bool bold, const std::string& text) {
  const std::string fallback = FallbackFamily(family, bold, text);
  if (fallback.empty()) return usual;
  const std::string name = StyledName(bold, fallback);
  if (auto found = fallbackSlots.find(name); found != fallbackSlots.end()) return found->second;
  // FontSlotsEnd counts the fallback slots only once the dialog faces are registered.
  RegisterDialogFonts();
  const auto slot = static_cast<Fl_Font>(DialogFonts + 4 + static_cast<int>(fallbackSlots.size()));
  // A deque, since push_back leaves the earlier strings where they are; in a vector, growth could
  // move them and invalidate the pointers FLTK holds.
  fallbackNames.push_back(name);
  Fl::set_font(slot, fallbackNames.back().c_str());
  fallbackSlots.emplace(name, slot);
  return slot;
}

// One past the last slot in use: with two fallback faces, DialogFonts + 6.
Fl_Font FontSlotsEnd() {
  if (!dialogFontsRegistered) return FL_FREE_FONT;  // the toolkit's own slots only
  return static_cast<Fl_Font>(DialogFonts + 4 + static_cast<int>(fallbackSlots.size()));
}

Fl_Font ToFlFont(const Font& font, const std::string& text) {
  const Font face = DialogFace(font);
  return FontForText(ToFlFont(font), face.Name, face.Bold, text);
}

int ToFlSize(const Font& font) { return FontPixelSize(DialogFace(font)); }

Fl_Color ToFlColor(core::Color color) {
  std::uint32_t rgb = ToRgb(color);
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

// FLTK labels take a single & as the mark of a shortcut letter and && as a plain one, so "A&B"
// becomes "A&&B".
std::string LiteralLabel(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += c;
    out += c;
  }
  return out;
}

void DrawCaption(const CaptionPlace& caption) {
  if (caption.Text.empty()) return;
  const Rect clip = caption.Clipped ? Intersect(caption.Room, caption.Control) : caption.Control;
  // Leaves before the clip is pushed, so that pushes and pops stay paired.
  if (clip.Empty()) return;
  fl_push_clip(clip.Left, clip.Top, clip.Width(), clip.Height());
  fl_font(ToFlFont(caption.Font, caption.Text), ToFlSize(caption.Font));
  fl_color(ToFlColor(caption.Font.Color));
  // fl_draw wants the baseline while Origin is the top of the line: with top 10, height 16 and
  // descent 4, the text is drawn at 22.
  fl_draw(caption.Text.c_str(), static_cast<int>(caption.Text.size()), caption.Origin.X,
          caption.Origin.Y + fl_height() - fl_descent());
  fl_pop_clip();
}

void DrawCaptionFocus(const CaptionPlace& caption) {
  fl_font(ToFlFont(caption.Font, caption.Text), ToFlSize(caption.Font));
  // fl_width measures in the current font, so fl_font has to come first; rounding up keeps a
  // partly covered last pixel inside the frame.
  const int width = static_cast<int>(std::ceil(fl_width(caption.Text.c_str(), static_cast<int>(caption.Text.size()))));
  Rect frame{caption.Origin.X - 1, caption.Origin.Y, caption.Origin.X + width + 1, caption.Origin.Y + fl_height()};
  frame = Intersect(frame, caption.Control);
  if (frame.Empty()) return;
  fl_color(ToFlColor(caption.Font.Color));
  fl_line_style(FL_DOT);
  fl_rect(frame.Left, frame.Top, frame.Width(), frame.Height());
  // The line style outlives this call, and later lines would come out dotted.
  fl_line_style(FL_SOLID);
}

void DrawCheckMark(int x, int y, bool checked, int scale) {
  // In pixels of the mark, not of the screen, unlike side in DrawRadioMark; the lambdas multiply
  // by n and include both end pixels.
  const int side = CheckMarkSide, n = scale;
  // A line of the mark in its own pixels, each n x n on the screen.
  auto across = [&](int left, int top, int right) { fl_rectf(x + left * n, y + top * n, (right - left + 1) * n, n); };
  auto down = [&](int left, int top, int bottom) { fl_rectf(x + left * n, y + top * n, n, (bottom - top + 1) * n); };
  fl_color(ToFlColor(MarkShadow));
  across(0, 0, side - 2);
  down(0, 0, side - 2);
  fl_color(ToFlColor(MarkDark));
  across(1, 1, side - 3);
  down(1, 1, side - 3);
  fl_color(ToFlColor(MarkFace));
  across(1, side - 2, side - 2);
  down(side - 2, 1, side - 2);
  fl_color(ToFlColor(MarkLight));
  across(0, side - 1, side - 1);
  down(side - 1, 0, side - 1);
  // The four edges take up rows and columns 0, 1, side - 2 and side - 1, which leaves side - 4 for
  // the inside.
  fl_rectf(x + 2 * n, y + 2 * n, (side - 4) * n, (side - 4) * n);
  if (!checked) return;
  // A tick three pixels thick: down from (3, 5) to (5, 7), then up to (9, 3).
  fl_color(FL_BLACK);
  // Each pass draws the tick one screen pixel lower, so scale 2 needs six passes for the same
  // thickness.
  for (int i = 0; i < 3 * n; ++i) {
    fl_line(x + 3 * n, y + 5 * n + i, x + 5 * n, y + 7 * n + i);
    fl_line(x + 5 * n, y + 7 * n + i, x + 9 * n, y + 3 * n + i);
  }
}

void DrawRadioMark(int x, int y, bool chosen, int scale) {
  const int side = RadioMarkSide * scale, n = scale;
  fl_color(ToFlColor(MarkLight));
  // The disc goes first, as the rims are drawn over its edge.
  fl_pie(x, y, side, side, 0, 360);
  if (n > 1) fl_line_style(FL_SOLID, n);
  fl_color(ToFlColor(MarkShadow));
  // Angles run counterclockwise from three o'clock: 45 to 225 is the upper left half, 225 to 405
  // the lower right.
  fl_arc(x, y, side, side, 45, 225);
  fl_color(ToFlColor(MarkDark));
  fl_arc(x + n, y + n, side - 2 * n, side - 2 * n, 45, 225);
  fl_color(ToFlColor(MarkFace));
  fl_arc(x, y, side, side, 225, 405);
  if (n > 1) fl_line_style(FL_SOLID);
  if (!chosen) return;
  fl_color(FL_BLACK);
  fl_pie(x + 3 * n, y + 3 * n, side - 6 * n, side - 6 * n, 0, 360);
}

// The frame's top edge runs through the middle of the caption line while its bottom stays at y +
// h: y 10, h 100 and a line height of 16 give top 18 and height 92. A caption with empty text
// still moves the top down.
void DrawGroupFrame(int x, int y, int w, int h, const CaptionPlace* caption, Fl_Color background) {
  const int lineHeight = caption ? LineHeight(caption->Font) : 0;
  const int frameTop = y + lineHeight / 2;
  fl_draw_box(FL_ENGRAVED_FRAME, x, frameTop, w, h - (frameTop - y), background);
  if (!caption || caption->Text.empty()) return;
  fl_font(ToFlFont(caption->Font, caption->Text), ToFlSize(caption->Font));
  int textWidth = static_cast<int>(std::ceil(fl_width(caption->Text.c_str(), static_cast<int>(caption->Text.size()))));
  textWidth = std::min(textWidth, caption->Room.Width());
  if (textWidth <= 0) return;
  fl_color(background);
  // Wipes the frame's edge behind the text, so it must come after the frame and before the
  // caption.
  fl_rectf(caption->Origin.X, y, textWidth, lineHeight);
  DrawCaption(*caption);
}

}  // namespace platform::x11
