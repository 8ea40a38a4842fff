#pragma once
#include <string>

#include "core/Color.h"
#include "picture/Bitmap.h"
#include "text/Font.h"
#include "picture/Geometry.h"

namespace platform {

enum class BrushStyle { Solid, Clear };

// Draws into a Bitmap with the box semantics of the classic desktop canvas:
// Ellipse(x1, y1, x2, y2) covers the box less its right column and bottom row, filled with
// the brush and outlined by a one-pixel pen. Everything is clipped to the bitmap.
// Text goes through fontconfig and FreeType at 96 DPI.
class Canvas {
 public:
  explicit Canvas(Bitmap& target) : target_(target) {}

  core::Color PenColor = core::clBlack;
  core::Color BrushColor = core::clWhite;
  BrushStyle Brush = BrushStyle::Solid;
  platform::Font Font;

  void Ellipse(int x1, int y1, int x2, int y2);
  void FillRect(const Rect& rect);  // brush colour, right/bottom exclusive
  // Writes text with its top-left at (x, y); with a solid brush the text box is filled first.
  void DrawText(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  // Copies source's pixels to (x, y), clipped.
  void Draw(int x, int y, const Bitmap& source);

  // The area touched since the last TakeDamage(), clipped to the bitmap.
  Rect TakeDamage();
  Bitmap& Target() { return target_; }

 private:
  void Touch(const Rect& rect);
  Bitmap& target_;
  Rect damage_{};
};

}  // namespace platform
