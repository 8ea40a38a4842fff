#include "platform/Panel.h"

#include <algorithm>

#include "picture/Bitmap.h"
#include "text/FontRenderer.h"
#include "platform/Canvas.h"
#include "platform/Form.h"
#include "platform/SystemColors.h"

namespace platform {

Panel::Panel(Form& owner, std::string name) : Control(owner, std::move(name)) {}

void Panel::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  const std::string before = caption_;
  caption_ = caption;
  if (!faceValid_ || face_.Width() != Width() || face_.Height() != Height()) {
    faceValid_ = false;
    InvalidateAll();
    return;
  }
  if (RedrawChangedCharacters(before)) return;
  DrawCells();
  std::swap(before_, face_);
  Draw(face_);
  InvalidateChanges(before_);
}

void Panel::SetColor(core::Color color) {
  if (color == color_) return;
  color_ = color;
  faceValid_ = false;
  InvalidateAll();
}

void Panel::SetFont(const platform::Font& font) {
  if (font == font_) return;
  font_ = font;
  placedCaption_.clear();
  places_.clear();
  faceValid_ = false;
  InvalidateAll();
}

const Bitmap& Panel::Face() const {
  DrawCells();
  if (faceValid_ && face_.Width() == Width() && face_.Height() == Height()) return face_;
  Draw(face_);
  faceValid_ = true;
  return face_;
}

void Panel::Draw(Bitmap& into) const {
  cells_.clear();  // drawn over by the whole face
  // The panel's colour with the caption centred on it.
  into.Resize(Width(), Height());
  const std::uint32_t color = ToRgb(color_);
  for (int y = 0; y < into.Height(); ++y) std::fill(into.Row(y), into.Row(y) + into.Width(), color);
  if (caption_.empty()) return;
  TextExtent extent = MeasureText(font_, caption_);
  RenderText(into, (Width() - extent.Width) / 2, (Height() - extent.Height) / 2, font_, ToRgb(font_.Color), nullptr,
             caption_);
}

bool Panel::RedrawChangedCharacters(const std::string& before) {
  if (before.empty() || caption_.empty()) return false;
  // The caption before was placed at the last change, in the same font.
  const std::vector<CharacterPlace> was = placedCaption_ == before ? std::move(places_) : PlaceText(font_, before);
  places_ = PlaceText(font_, caption_);
  placedCaption_ = caption_;
  const std::vector<CharacterPlace>& now = places_;
  if (was.size() != now.size() || now.empty()) return false;
  for (std::size_t i = 0; i < was.size(); ++i)
    if (was[i].Pen != now[i].Pen || was[i].Advance != now[i].Advance) return false;
  // The text keeps its width (its last pen and advance), so it stays where Draw centres it.
  const int textWidth = now.back().Pen + now.back().Advance;
  const int textLeft = (Width() - textWidth) / 2, textTop = (Height() - MeasureText(font_, "").Height) / 2;
  // Runs of columns that a changed character's old or new pixels reach; outside them every pixel
  // is drawn by the same characters at the same places as before. Runs that only touch stay
  // apart, so that a cell is one character wherever it can be.
  std::vector<std::pair<int, int>> runs;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (was[i].Code == now[i].Code) continue;
    int left = textLeft + std::min({now[i].Pen, was[i].InkLeft, now[i].InkLeft});
    int right = textLeft + std::max({now[i].Pen + now[i].Advance, was[i].InkRight, now[i].InkRight});
    left = std::max(left, 0);
    right = std::min(right, face_.Width());
    if (left >= right) continue;
    if (!runs.empty() && left < runs.back().second)
      runs.back().second = std::max(runs.back().second, right);
    else
      runs.emplace_back(left, right);
  }
  for (const auto& [left, right] : runs) {
    // The run as Draw draws it: the panel's colour and every character whose pixels reach it, at
    // its place, in the text's order. A character's place within the run, not the run's place
    // in the strip, makes the cell: a digit looks the same in the hours and in the seconds.
    Stamp cell = Stamp::TextCell(right - left, face_.Height(), color_, font_, textTop);
    bool held = true;
    for (const CharacterPlace& place : now) {
      if (place.InkLeft >= place.InkRight || textLeft + place.InkRight <= left || textLeft + place.InkLeft >= right)
        continue;
      held = held && cell.AddCharacter(place.Code, textLeft + place.Pen - left);
    }
    const Rect inForm{Left() + left, Top(), Left() + right, Top() + face_.Height()};
    if (!held) {
      // More characters than a cell holds reach the run: the face drawn again there.
      DrawCells();
      Draw(face_);
      if (Visible()) owner_.Invalidate(inForm);
      continue;
    }
    std::erase_if(cells_, [&, at = left](const CellAt& put) { return put.Left == at && put.Cell.SameShape(cell); });
    cells_.push_back(CellAt{left, cell});
    if (Visible()) owner_.PaintStamp(*this, inForm, cell);
  }
  return true;
}

void Panel::DrawCells() const {
  if (cells_.empty()) return;
  Canvas canvas(face_);
  for (const CellAt& put : cells_) put.Cell.DrawAt(canvas, Point{put.Left, 0});
  cells_.clear();
}

void Panel::InvalidateChanges(const Bitmap& before) {
  if (!Visible()) return;
  // Each run of changed columns (a character or two) is its own small area.
  const int width = face_.Width(), height = face_.Height();
  int runLeft = -1, runTop = height, runBottom = -1;
  for (int x = 0; x <= width; ++x) {
    int top = height, bottom = -1;
    for (int y = 0; x < width && y < height; ++y) {
      if (face_.Pixel(x, y) == before.Pixel(x, y)) continue;
      top = std::min(top, y);
      bottom = y;
    }
    if (bottom >= 0) {
      if (runLeft < 0) runLeft = x;
      runTop = std::min(runTop, top);
      runBottom = std::max(runBottom, bottom);
      continue;
    }
    if (runLeft < 0) continue;
    owner_.Invalidate(Rect{Left() + runLeft, Top() + runTop, Left() + x, Top() + runBottom + 1});
    runLeft = -1, runTop = height, runBottom = -1;
  }
}

void Panel::Compose(const Rect& area, Bitmap& out) const {
  Rect shown = Intersect(area, Bounds());
  if (shown.Empty()) return;
  const Bitmap& face = Face();
  for (int y = shown.Top; y < shown.Bottom; ++y) {
    const std::uint32_t* source = face.Row(y - Top()) + (shown.Left - Left());
    std::copy(source, source + shown.Width(), out.Row(y - area.Top) + (shown.Left - area.Left));
  }
}

}  // namespace platform
