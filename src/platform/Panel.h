#pragma once
#include <string>
#include <vector>

#include "core/Color.h"
#include "platform/SystemColors.h"
#include "picture/Bitmap.h"
#include "platform/Control.h"
#include "platform/Stamp.h"
#include "text/Font.h"
#include "text/FontRenderer.h"

namespace platform {

// A flat panel with a centred caption (the digital time strip).
class Panel : public Control {
 public:
  Panel(Form& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  // Repaints the panel when the text changes; the same text sends nothing.
  void SetCaption(const std::string& caption);
  core::Color Color() const { return color_; }
  void SetColor(core::Color color);
  const platform::Font& Font() const { return font_; }
  void SetFont(const platform::Font& font);

  void Compose(const Rect& area, Bitmap& out) const override;

 private:
  // The face drawn for the present caption, font, colour and size; remade when one changes.
  const Bitmap& Face() const;
  void Draw(Bitmap& into) const;
  // A new caption on a face already drawn: only the columns that changed are painted again.
  void InvalidateChanges(const Bitmap& before);
  // The same when every character keeps its place: the changed characters are found from the
  // texts and only their columns put again, each as a text cell (a stamp the window system may
  // hold already). False when the characters moved.
  bool RedrawChangedCharacters(const std::string& before);
  // The cells put since the face was last read, drawn on it in the order they were put.
  void DrawCells() const;
  struct CellAt {
    int Left = 0;
    Stamp Cell;
  };

  std::string caption_;
  core::Color color_ = SurfaceColor;
  platform::Font font_;
  mutable Bitmap face_;
  Bitmap before_;  // the face as it was, kept to compare with the new caption's
  mutable bool faceValid_ = false;
  mutable std::vector<CellAt> cells_;
  // Where the characters of placedCaption_ lie in the font, kept from the last change.
  std::string placedCaption_;
  std::vector<CharacterPlace> places_;
};

}  // namespace platform
