// Push buttons, panels used as buttons and check boxes.
#include <string>
#include <vector>

#include "platform/SystemColors.h"
#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

// Bevel colours of a raised panel.
constexpr core::Color BevelLight = 0x00FFFFFF;
constexpr core::Color BevelShadow = 0x00808080;

// A check box: a plain square mark and the caption beside it; the focus frames the caption.
class CheckMarkBox final : public Fl_Check_Button {
 public:
  CheckMarkBox(int x, int y, int w, int h) : Fl_Check_Button(x, y, w, h) {}
  std::vector<CaptionPlace> Captions;
  Fl_Color Background = FL_BACKGROUND_COLOR;
  // Paints the whole widget itself, without the toolkit's own check button drawing. The background
  // is filled first because the box type is FL_NO_BOX and old captions or focus frames would
  // otherwise show through.
  void draw() override {
    fl_color(Background);
    fl_rectf(x(), y(), w(), h());
    DrawCheckMark(x(), y() + (h() - CheckMarkSide) / 2, value() != 0);
    for (const CaptionPlace& caption : Captions) {
      DrawCaption(caption);
      if (Fl::focus() == this) DrawCaptionFocus(caption);
    }
  }
};

class ButtonPeer final : public FlPeer {
 public:
  ButtonPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    button_ = new Captioned<Fl_Button>(b.Left, b.Top, b.Width(), b.Height());
    button_->box(FL_UP_BOX);
    button_->down_box(FL_DOWN_BOX);
    button_->color(ToFlColor(SurfaceColor));
    // The toolkit's callback is a plain function with one data pointer, so the lambda captures
    // nothing and gets the peer through data. The click then goes to the model's Button inside
    // ToModel.
    button_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<ButtonPeer*>(data);
          self->ToModel([self] { static_cast<Button&>(self->widget_).Click(); });
        },
        this);
    Adopt(button_, window);
  }

 private:
  // Captions are the one thing taken from the model again here; box styles and colour are set once
  // in the constructor.
  void Refresh() override { button_->Captions = CaptionsOf(widget_); }
  Captioned<Fl_Button>* button_;
};

// A flat coloured area with a raised bevel and a centred caption; a left click runs its action.
class PanelArea final : public Fl_Widget {
 public:
  PanelArea(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  int Bevel = 0;
  std::vector<CaptionPlace> Captions;
  void draw() override {
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    // Draws one ring per step inwards and stops before opposite edges cross: a tall panel 5 pixels
    // wide gets at most three rings, the last with left and right both at 2.
    for (int i = 0; i < Bevel && 2 * i < w() && 2 * i < h(); ++i) {
      int left = x() + i, top = y() + i, right = x() + w() - 1 - i, bottom = y() + h() - 1 - i;
      fl_color(ToFlColor(BevelLight));
      fl_xyline(left, top, right);
      fl_yxline(left, top, bottom);
      // Drawn after the light lines, so the shadow takes the two corners they share, top right and
      // bottom left.
      fl_color(ToFlColor(BevelShadow));
      fl_xyline(left, bottom, right);
      fl_yxline(right, top, bottom);
    }
    for (const CaptionPlace& caption : Captions) DrawCaption(caption);
  }
  // Returning 1 for FL_PUSH makes the toolkit send the following drag and release here. Other
  // buttons are claimed too but do not arm pressed_, and letting go outside the panel cancels the
  // click.
  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        pressed_ = Fl::event_button() == FL_LEFT_MOUSE;
        return 1;
      case FL_DRAG: return 1;
      case FL_RELEASE:
        if (pressed_ && Fl::event_button() == FL_LEFT_MOUSE && Fl::event_inside(this)) {
          pressed_ = false;
          do_callback();
        }
        pressed_ = false;
        return 1;
      default: return Fl_Widget::handle(event);
    }
  }

 private:
  bool pressed_ = false;
};

class PanelButtonPeer final : public FlPeer {
 public:
  PanelButtonPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    panel_ = new PanelArea(b.Left, b.Top, b.Width(), b.Height());
    panel_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<PanelButtonPeer*>(data);
          self->ToModel([self] { static_cast<Button&>(self->widget_).Click(); });
        },
        this);
    Adopt(panel_, window);
  }

 private:
  // Bevel and colour are read again along with the captions, so a changed look shows at the next
  // refresh.
  void Refresh() override {
    panel_->Captions = CaptionsOf(widget_);
    panel_->Bevel = widget_.Look().Bevel;
    panel_->color(ToFlColor(Behind()));
  }
  PanelArea* panel_;
};

class CheckBoxPeer final : public FlPeer {
 public:
  CheckBoxPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    box_ = new CheckMarkBox(b.Left, b.Top, b.Width(), b.Height());
    box_->box(FL_NO_BOX);
    box_->down_box(FL_DOWN_BOX);
    // Reports a toggle as soon as the mouse goes down, and again if dragging off the box turns it
    // back, rather than waiting for the release.
    box_->when(FL_WHEN_CHANGED);
    box_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<CheckBoxPeer*>(data);
          // The toolkit has already toggled the box here. Its resulting state is passed on, not a
          // request to toggle, so reporting the same state twice does not flip the model.
          bool on = self->box_->value() != 0;
          self->ToModel([self, on] { static_cast<CheckBox&>(self->widget_).SetChecked(on); });
        },
        this);
    Adopt(box_, window);
  }

 private:
  void Refresh() override {
    box_->Captions = CaptionsOf(widget_);
    box_->Background = ToFlColor(Behind());
    // Setting the value from code does not run the callback, so a refresh does not come back as a
    // user's change.
    box_->value(static_cast<const CheckBox&>(widget_).Checked() ? 1 : 0);
  }
  CheckMarkBox* box_;
};

}  // namespace

// Kinds without a case of their own become push buttons. The peers cast the widget to Button or
// CheckBox unchecked, so callers must pass only widgets of those types.
std::unique_ptr<FlPeer> CreateButtonPeer(Widget& widget, Fl_Group& window, core::Color background) {
  switch (widget.Kind()) {
    case WidgetKind::CheckBox: return std::make_unique<CheckBoxPeer>(widget, window, background);
    case WidgetKind::PanelButton: return std::make_unique<PanelButtonPeer>(widget, window, background);
    default: return std::make_unique<ButtonPeer>(widget, window, background);
  }
}

}  // namespace platform::x11
