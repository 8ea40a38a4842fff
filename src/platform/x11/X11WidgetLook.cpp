#include "platform/x11/X11WidgetLook.h"

#include <cmath>
#include <cstdlib>

#include "platform/SystemColors.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

bool IsSerif(const std::string& face) { return face == "MS Serif" || face == "SERIFE.FON"; }

constexpr int CaptionIndent = 8;

}  // namespace

Fl_Font ToFlFont(const Font& font) {
  if (IsSerif(font.Name)) return font.Bold ? FL_TIMES_BOLD : FL_TIMES;
  return font.Bold ? FL_HELVETICA_BOLD : FL_HELVETICA;
}

int ToFlSize(const Font& font) {
  long long pixels = font.PixelHeight != 0 ? std::llabs(static_cast<long long>(font.PixelHeight))
                                           : std::llround(static_cast<double>(font.Size) * 96.0 / 72.0);
  // Nothing smaller than a readable pixel or larger than any dialog.
  if (pixels < 1) pixels = 1;
  if (pixels > 200) pixels = 200;
  return static_cast<int>(pixels);
}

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

int GroupCaptionHeight(const Font& font) {
  fl_font(ToFlFont(font), ToFlSize(font));
  return fl_height();
}

void DrawGroupFrame(int x, int y, int w, int h, const std::string& caption, const Font& font, Fl_Color background) {
  int lineHeight = GroupCaptionHeight(font);
  int frameTop = y + lineHeight / 2;
  fl_draw_box(FL_ENGRAVED_FRAME, x, frameTop, w, h - (frameTop - y), background);
  if (caption.empty()) return;
  fl_font(ToFlFont(font), ToFlSize(font));
  int textWidth = static_cast<int>(std::ceil(fl_width(caption.c_str(), static_cast<int>(caption.size()))));
  int textLeft = x + CaptionIndent;
  int room = x + w - CaptionIndent - textLeft;
  if (textWidth > room) textWidth = room;
  if (textWidth <= 0) return;
  fl_push_clip(textLeft, y, textWidth, lineHeight);
  fl_color(background);
  fl_rectf(textLeft, y, textWidth, lineHeight);
  fl_color(ToFlColor(font.Color));
  fl_draw(caption.c_str(), static_cast<int>(caption.size()), textLeft, y + lineHeight - fl_descent());
  fl_pop_clip();
}

}  // namespace platform::x11
