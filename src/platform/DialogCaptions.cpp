/*
 * Plans the text, font and position of each caption a widget shows, without drawing anything.
 * CaptionsOf chooses the room by widget kind; the helpers turn the widget's font into a dialog
 * face with DialogFace, shrink it to the room's width with FitToWidth, and place it by its
 * measured size. Lists differ: ListFont fits the line to the item height, and long items are
 * marked as clipped. Sizes come from MeasureText, so the plan depends on the same font code for
 * fitting and for placing.
 */
#include "platform/DialogCaptions.h"

#include <algorithm>
#include <strings.h>

#include "text/FontRenderer.h"

namespace platform {

namespace {

// The condensed face at ten elevenths of the layouts' character height: at 10 px its advances
// give the layouts' own label widths ("LED Inner" 46, "LED Outter" 52, "Size" 20).
constexpr int FaceScaleNumerator = 10, FaceScaleDenominator = 11;
// Kept free at each edge of a list's box; together with the indent, item text starts 5 px from the
// left edge.
constexpr int ListInset = 2;
constexpr int ListTextIndent = 3;

bool IsSerif(const std::string& name) {
  for (const char* serif : {SerifFont, DialogSerif})
    if (strcasecmp(name.c_str(), serif) == 0) return true;
  return false;
}

int TextWidth(const Font& font, const std::string& text) { return MeasureText(font, text).Width; }

// A caption centred in room, fitted to its width.
CaptionPlace Centred(const Widget& widget, const Rect& room) {
  CaptionPlace place;
  place.Text = widget.Caption();
  place.Font = FitToWidth(DialogFace(widget.Look().Font), place.Text, room.Width());
  place.Room = room;
  place.Control = widget.Bounds();
  // Measured with the fitted font, since the size before fitting would put the text off centre.
  // Text still too wide at the smallest size overhangs both sides equally: 50 px in a room of 40
  // starts 5 px left of it.
  const int width = TextWidth(place.Font, place.Text);
  place.Origin = Point{room.Left + (room.Width() - width) / 2, room.Top + (room.Height() - LineHeight(place.Font)) / 2};
  return place;
}

// A caption at the left of room, centred in its height (check boxes, radio choices).
CaptionPlace BesideMark(const std::string& text, const Font& font, const Rect& room, const Rect& control) {
  CaptionPlace place;
  place.Text = text;
  place.Font = FitToWidth(DialogFace(font), text, room.Width());
  place.Room = room;
  place.Control = control;
  place.Origin = Point{room.Left, room.Top + (room.Height() - LineHeight(place.Font)) / 2};
  return place;
}

// A group frame's caption, on the frame's top line.
CaptionPlace GroupCaption(const Widget& widget) {
  const Rect b = widget.Bounds();
  CaptionPlace place;
  place.Text = widget.Caption();
  place.Font = FitToWidth(DialogFace(widget.Look().Font), place.Text, b.Width() - 2 * GroupCaptionIndent);
  // The room is as high as the fitted font's line, so the font has to be settled first.
  place.Room = Rect{b.Left + GroupCaptionIndent, b.Top, b.Right - GroupCaptionIndent, b.Top + LineHeight(place.Font)};
  place.Control = b;
  place.Origin = Point{place.Room.Left, b.Top};
  return place;
}

}  // namespace

Font DialogFace(const Font& font) {
  Font face = font;
  // A face that is already converted is returned unchanged; without this, a second pass would
  // scale it down again.
  if (strcasecmp(font.Name.c_str(), DialogSans) == 0 || strcasecmp(font.Name.c_str(), DialogSerif) == 0) return face;
  face.Name = IsSerif(font.Name) ? DialogSerif : DialogSans;
  const int pixels = FontPixelSize(font);
  // Adding half the denominator rounds to the nearest pixel: 13 px gives (130 + 5) / 11 = 12. The
  // result is at least 1 px.
  face.PixelHeight = std::max(1, (pixels * FaceScaleNumerator + FaceScaleDenominator / 2) / FaceScaleDenominator);
  return face;
}

Font AtPixels(const Font& font, int pixels) {
  Font sized = font;
  sized.PixelHeight = pixels;
  return sized;
}

// Measures an empty text, so the height does not depend on which caption is to be drawn.
int LineHeight(const Font& font) { return MeasureText(font, "").Height; }

Font FitToWidth(const Font& font, const std::string& text, int width) {
  // Tries one pixel less at a time and stops at SmallestCaptionPixels even if the text is still
  // too wide. A font that starts at or below that size is not shrunk at all.
  int pixels = FontPixelSize(font);
  Font fitted = AtPixels(font, pixels);
  while (pixels > SmallestCaptionPixels && TextWidth(fitted, text) > width) fitted = AtPixels(font, --pixels);
  return fitted;
}

int ListItemHeight(const Widget& widget) {
  // An item height set in the look wins. Otherwise one item fills the box less both insets: a box
  // 22 px high gives 18.
  if (widget.Look().ItemHeight > 0) return widget.Look().ItemHeight;
  return std::max(widget.Bounds().Height() - 2 * ListInset, 1);
}

Font ListFont(const Widget& widget) {
  const Font font = DialogFace(widget.Look().Font);
  const int itemHeight = ListItemHeight(widget);
  int pixels = FontPixelSize(font);
  while (pixels > SmallestCaptionPixels && LineHeight(AtPixels(font, pixels)) > itemHeight) --pixels;
  return AtPixels(font, pixels);
}

std::vector<Rect> RadioRows(const RadioGroup& group) {
  // Rows share the room under the caption evenly; what does not divide goes half above.
  std::vector<Rect> rows;
  const int count = static_cast<int>(group.Items().size());
  // Leaving here also keeps the divisions by count below from dividing by zero.
  if (count == 0) return rows;
  const Rect b = group.Bounds();
  // Uses the face before any fitting, so the rows stay where they are when a long caption is
  // shrunk.
  const int top = LineHeight(DialogFace(group.Look().Font));
  const int room = b.Height() - top - 5;
  const int rowHeight = room > 0 ? room / count : 1;
  // With a height of 61, a caption line of 12 and 3 choices, room is 44, each row is 14 high and 2
  // px remain; one of them goes above, so the rows start 14 px below the group's top.
  const int rowsTop = b.Top + top + 1 + (room > 0 ? room % count : 0) / 2;
  for (int i = 0; i < count; ++i)
    rows.push_back(Rect{b.Left + RadioItemIndent, rowsTop + i * rowHeight, b.Right - 2, rowsTop + (i + 1) * rowHeight});
  return rows;
}

std::vector<CaptionPlace> CaptionsOf(const Widget& widget) {
  const Rect b = widget.Bounds();
  std::vector<CaptionPlace> places;
  switch (widget.Kind()) {
    case WidgetKind::Label: {
      if (widget.Caption().empty()) break;
      CaptionPlace place;
      place.Text = widget.Caption();
      place.Font = FitToWidth(DialogFace(widget.Look().Font), place.Text, b.Width());
      place.Room = b;
      place.Control = b;
      const int width = TextWidth(place.Font, place.Text);
      // A label is placed at the top of its box, not centred in its height as buttons are.
      place.Origin = Point{widget.Look().Centered ? b.Left + (b.Width() - width) / 2 : b.Left, b.Top};
      places.push_back(place);
      break;
    }
    case WidgetKind::Button:
      if (!widget.Caption().empty()) places.push_back(Centred(widget, Rect{b.Left + 2, b.Top, b.Right - 2, b.Bottom}));
      break;
    case WidgetKind::PanelButton: {
      const int bevel = std::max(widget.Look().Bevel, 1);
      if (!widget.Caption().empty())
        places.push_back(Centred(widget, Rect{b.Left + bevel, b.Top, b.Right - bevel, b.Bottom}));
      break;
    }
    case WidgetKind::CheckBox:
      if (!widget.Caption().empty())
        places.push_back(BesideMark(widget.Caption(), widget.Look().Font,
                                    Rect{b.Left + CheckMarkSide + MarkGap, b.Top, b.Right, b.Bottom}, b));
      break;
    case WidgetKind::GroupBox:
      if (!widget.Caption().empty()) places.push_back(GroupCaption(widget));
      break;
    case WidgetKind::RadioGroup: {
      // The cast relies on Kind() telling the real type: a widget that reports RadioGroup must be
      // one.
      const auto& group = static_cast<const RadioGroup&>(widget);
      // Added even when the caption is empty, so the first place is the group's caption and choice
      // i is at i + 1.
      places.push_back(GroupCaption(widget));
      const std::vector<Rect> rows = RadioRows(group);
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const Rect row = rows[i];
        // RadioRows returns one row per item, so the same index serves both. The row, not the
        // whole group, is given as the control's box.
        places.push_back(BesideMark(group.Items()[i], widget.Look().Font,
                                    Rect{row.Left + RadioMarkSide + MarkGap, row.Top, row.Right, row.Bottom}, row));
      }
      break;
    }
    case WidgetKind::DirectoryList:
    case WidgetKind::FileList:
    case WidgetKind::DriveList: {
      // One line per item that shows; the font is the largest whose line fits the item height.
      const auto& list = static_cast<const ListBox&>(widget);
      const Font font = ListFont(widget);
      const int itemHeight = ListItemHeight(widget);
      const bool dropDown = widget.Kind() == WidgetKind::DriveList;
      for (std::size_t i = 0; i < list.Items().size(); ++i) {
        // A drop-down has a single line, so its items share the same top and the check below lets
        // only the selected one through.
        const int top = b.Top + ListInset + static_cast<int>(dropDown ? 0 : i) * itemHeight;
        // Only whole items are shown. In a box 50 px high with 16 px items the tops are 2, 18 and
        // 34; the third would end at 50, past the limit of 48, so two are listed.
        if (top + itemHeight > b.Bottom - ListInset) break;
        if (dropDown && static_cast<int>(i) != list.ItemIndex()) continue;
        CaptionPlace place;
        place.Text = list.Items()[i];
        place.Font = font;
        place.Room = Rect{b.Left + ListInset, top, b.Right - ListInset, top + itemHeight};
        place.Control = b;
        place.Origin = Point{b.Left + ListInset + ListTextIndent, top + (itemHeight - LineHeight(font)) / 2};
        place.Clipped = true;
        places.push_back(place);
      }
      break;
    }
    case WidgetKind::SpinEdit:
    case WidgetKind::Edit: break;
  }
  return places;
}

}  // namespace platform
