#include "platform/x11/X11WidgetLook.h"

#include <cmath>
#include <cstdlib>

#include "text/FontRenderer.h"
#include "platform/SystemColors.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

// The toolkit's font slots of the dialog faces: sans, bold sans, serif, bold serif. The leading
// character of a name is the toolkit's style code (' ' regular, 'B' bold).
constexpr Fl_Font DialogFonts = FL_FREE_FONT;

void RegisterDialogFonts() {
  // The toolkit keeps the name pointers: the names live as long as the program.
  static const std::string names[] = {std::string(" ") + DialogSans, std::string("B") + DialogSans,
                                      std::string(" ") + DialogSerif, std::string("B") + DialogSerif};
  static bool done = false;
  if (done) return;
  done = true;
  for (int i = 0; i < 4; ++i) Fl::set_font(static_cast<Fl_Font>(DialogFonts + i), names[i].c_str());
}

constexpr core::Color MarkShadow = 0x00808080;   // clGray
constexpr core::Color MarkDark = 0x00404040;
constexpr core::Color MarkLight = 0x00FFFFFF;
constexpr core::Color MarkFace = 0x00C0C0C0;     // clSilver

}  // namespace

Fl_Font ToFlFont(const Font& font) {
  RegisterDialogFonts();
  const Font face = DialogFace(font);
  const int serif = face.Name == DialogSerif ? 2 : 0;
  return DialogFonts + serif + (face.Bold ? 1 : 0);
}

int ToFlSize(const Font& font) { return FontPixelSize(DialogFace(font)); }

Fl_Color ToFlColor(core::Color color) {
  std::uint32_t rgb = ToRgb(color);
  return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8), static_cast<uchar>(rgb));
}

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
  if (clip.Empty()) return;
  fl_push_clip(clip.Left, clip.Top, clip.Width(), clip.Height());
  fl_font(ToFlFont(caption.Font), ToFlSize(caption.Font));
  fl_color(ToFlColor(caption.Font.Color));
  fl_draw(caption.Text.c_str(), static_cast<int>(caption.Text.size()), caption.Origin.X,
          caption.Origin.Y + fl_height() - fl_descent());
  fl_pop_clip();
}

void DrawCaptionFocus(const CaptionPlace& caption) {
  fl_font(ToFlFont(caption.Font), ToFlSize(caption.Font));
  const int width = static_cast<int>(std::ceil(fl_width(caption.Text.c_str(), static_cast<int>(caption.Text.size()))));
  Rect frame{caption.Origin.X - 1, caption.Origin.Y, caption.Origin.X + width + 1, caption.Origin.Y + fl_height()};
  frame = Intersect(frame, caption.Control);
  if (frame.Empty()) return;
  fl_color(ToFlColor(caption.Font.Color));
  fl_line_style(FL_DOT);
  fl_rect(frame.Left, frame.Top, frame.Width(), frame.Height());
  fl_line_style(FL_SOLID);
}

void DrawCheckMark(int x, int y, bool checked) {
  const int side = CheckMarkSide;
  fl_color(ToFlColor(MarkShadow));
  fl_xyline(x, y, x + side - 2);
  fl_yxline(x, y, y + side - 2);
  fl_color(ToFlColor(MarkDark));
  fl_xyline(x + 1, y + 1, x + side - 3);
  fl_yxline(x + 1, y + 1, y + side - 3);
  fl_color(ToFlColor(MarkFace));
  fl_xyline(x + 1, y + side - 2, x + side - 2);
  fl_yxline(x + side - 2, y + 1, y + side - 2);
  fl_color(ToFlColor(MarkLight));
  fl_xyline(x, y + side - 1, x + side - 1);
  fl_yxline(x + side - 1, y, y + side - 1);
  fl_rectf(x + 2, y + 2, side - 4, side - 4);
  if (!checked) return;
  // A tick three pixels thick: down from (3, 5) to (5, 7), then up to (9, 3).
  fl_color(FL_BLACK);
  for (int i = 0; i < 3; ++i) {
    fl_line(x + 3, y + 5 + i, x + 5, y + 7 + i);
    fl_line(x + 5, y + 7 + i, x + 9, y + 3 + i);
  }
}

void DrawRadioMark(int x, int y, bool chosen) {
  const int side = RadioMarkSide;
  fl_color(ToFlColor(MarkLight));
  fl_pie(x, y, side, side, 0, 360);
  fl_color(ToFlColor(MarkShadow));
  fl_arc(x, y, side, side, 45, 225);
  fl_color(ToFlColor(MarkDark));
  fl_arc(x + 1, y + 1, side - 2, side - 2, 45, 225);
  fl_color(ToFlColor(MarkFace));
  fl_arc(x, y, side, side, 225, 405);
  if (!chosen) return;
  fl_color(FL_BLACK);
  fl_pie(x + 3, y + 3, side - 6, side - 6, 0, 360);
}

void DrawGroupFrame(int x, int y, int w, int h, const CaptionPlace* caption, Fl_Color background) {
  const int lineHeight = caption ? LineHeight(caption->Font) : 0;
  const int frameTop = y + lineHeight / 2;
  fl_draw_box(FL_ENGRAVED_FRAME, x, frameTop, w, h - (frameTop - y), background);
  if (!caption || caption->Text.empty()) return;
  fl_font(ToFlFont(caption->Font), ToFlSize(caption->Font));
  int textWidth = static_cast<int>(std::ceil(fl_width(caption->Text.c_str(), static_cast<int>(caption->Text.size()))));
  textWidth = std::min(textWidth, caption->Room.Width());
  if (textWidth <= 0) return;
  fl_color(background);
  fl_rectf(caption->Origin.X, y, textWidth, lineHeight);
  DrawCaption(*caption);
}

}  // namespace platform::x11
