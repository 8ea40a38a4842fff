// A radio group: a framed caption over one round button per choice, in one column.
#include <string>
#include <vector>

#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>

namespace platform::x11 {

namespace {

constexpr int ItemIndent = 8;

class RadioFrame final : public Fl_Group {
 public:
  RadioFrame(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
    end();
    box(FL_NO_BOX);
  }
  std::string Caption;
  Font CaptionFont;
  Fl_Color Background = FL_BACKGROUND_COLOR;
  void draw() override {
    DrawGroupFrame(x(), y(), w(), h(), Caption, CaptionFont, Background);
    draw_children();
  }
};

class RadioGroupPeer final : public FlPeer {
 public:
  RadioGroupPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    frame_ = new RadioFrame(b.Left, b.Top, b.Width(), b.Height());
    const auto& items = Group().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto* button = new Fl_Radio_Round_Button(b.Left, b.Top, 1, 1);
      button->copy_label(LiteralLabel(items[i]).c_str());
      button->box(FL_NO_BOX);
      button->when(FL_WHEN_CHANGED);
      button->callback(
          [](Fl_Widget* fl, void* data) {
            auto* self = static_cast<RadioGroupPeer*>(data);
            auto* choice = static_cast<Fl_Button*>(fl);
            if (!choice->value()) return;
            int index = self->frame_->find(choice);
            self->ToModel([self, index] { self->Group().SetItemIndex(index); });
          },
          this);
      frame_->add(button);
    }
    Adopt(frame_, window);
  }

 private:
  RadioGroup& Group() const { return static_cast<RadioGroup&>(widget_); }

  // Rows share the room under the caption evenly; what does not divide goes half above.
  void Layout() {
    int count = frame_->children();
    if (count == 0) return;
    int top = GroupCaptionHeight(widget_.Look().Font);
    int room = frame_->h() - top - 5;
    int rowHeight = room > 0 ? room / count : 1;
    int rowsTop = frame_->y() + top + 1 + (room > 0 ? room % count : 0) / 2;
    for (int i = 0; i < count; ++i)
      frame_->child(i)->resize(frame_->x() + ItemIndent, rowsTop + i * rowHeight, frame_->w() - ItemIndent - 2,
                               rowHeight);
  }

  void Refresh() override {
    frame_->Caption = widget_.Caption();
    frame_->CaptionFont = widget_.Look().Font;
    frame_->Background = ToFlColor(Behind());
    int selected = Group().ItemIndex();
    for (int i = 0; i < frame_->children(); ++i) {
      auto* button = static_cast<Fl_Button*>(frame_->child(i));
      ApplyLabelLook(*button);  // the choices take the group's font
      button->value(i == selected ? 1 : 0);
    }
    Layout();
  }
  RadioFrame* frame_;
};

}  // namespace

std::unique_ptr<FlPeer> CreateRadioGroupPeer(Widget& widget, Fl_Group& window, core::Color background) {
  return std::make_unique<RadioGroupPeer>(widget, window, background);
}

}  // namespace platform::x11
