// A radio group: a framed caption over one round button per choice, in one column.
#include <string>
#include <vector>

#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Radio_Round_Button.H>
#include <FL/fl_draw.H>

namespace platform::x11 {

namespace {

// One choice: a plain round mark and its caption.
class RadioChoice final : public Fl_Radio_Round_Button {
 public:
  RadioChoice(int x, int y, int w, int h) : Fl_Radio_Round_Button(x, y, w, h) {}
  CaptionPlace Caption;
  Fl_Color Background = FL_BACKGROUND_COLOR;
  int Scale = 1;
  // Fills its whole rectangle first, because the button has no box to clear the old mark, caption
  // and focus for it.
  void draw() override {
    fl_color(Background);
    fl_rectf(x(), y(), w(), h());
    // Centres the mark in the row: a scaled mark 13 high in a row of 17 would start 2 down.
    DrawRadioMark(x(), y() + (h() - RadioMarkSide * Scale) / 2, value() != 0, Scale);
    DrawCaption(Caption);
    if (Fl::focus() == this) DrawCaptionFocus(Caption);
  }
};

class RadioFrame final : public Fl_Group {
 public:
  RadioFrame(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
    // The group's constructor makes it the current one; without this, widgets created later would
    // become its children.
    end();
    box(FL_NO_BOX);
  }
  std::vector<CaptionPlace> Captions;  // the group's, then each choice's
  Fl_Color Background = FL_BACKGROUND_COLOR;
  void draw() override {
    // The frame goes first, as it would otherwise paint over the buttons.
    DrawGroupFrame(x(), y(), w(), h(), Captions.empty() ? nullptr : &Captions.front(), Background);
    draw_children();
  }
};

class RadioGroupPeer final : public FlPeer {
 public:
  // Makes the buttons once, in the order of the items, so that a button's place in the frame is
  // its item's index. Their 1x1 size is a placeholder until Refresh() lays out the rows.
  RadioGroupPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    frame_ = new RadioFrame(b.Left, b.Top, b.Width(), b.Height());
    const auto& items = Group().Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      auto* button = new RadioChoice(b.Left, b.Top, 1, 1);
      button->Scale = widget.Owner().System().Scale();
      button->box(FL_NO_BOX);
      button->when(FL_WHEN_CHANGED);
      button->callback(
          [](Fl_Widget* fl, void* data) {
            auto* self = static_cast<RadioGroupPeer*>(data);
            auto* choice = static_cast<Fl_Button*>(fl);
            // Only the button that is now on reports; one that went off has no selection to pass
            // on.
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

  // Carries the model's state to the buttons. Setting value() does not run the callback, so this
  // does not echo back to the model. An index that matches no child leaves all marks off.
  void Refresh() override {
    frame_->Captions = CaptionsOf(widget_);
    frame_->Background = ToFlColor(Behind());
    const std::vector<Rect> rows = RadioRows(Group());
    int selected = Group().ItemIndex();
    for (int i = 0; i < frame_->children(); ++i) {
      auto* choice = static_cast<RadioChoice*>(frame_->child(i));
      choice->value(i == selected ? 1 : 0);
      choice->Background = frame_->Background;
      // Entry 0 is the group's own caption, so choice 2 takes entry 3. If the list is too short,
      // the choice keeps the caption it had.
      if (static_cast<std::size_t>(i) + 1 < frame_->Captions.size()) choice->Caption = frame_->Captions[i + 1];
      if (static_cast<std::size_t>(i) < rows.size()) {
        const Rect row = rows[i];
        choice->resize(row.Left, row.Top, row.Width(), row.Height());
      }
    }
  }
  RadioFrame* frame_;
};

}  // namespace

std::unique_ptr<FlPeer> CreateRadioGroupPeer(Widget& widget, Fl_Group& window, core::Color background) {
  return std::make_unique<RadioGroupPeer>(widget, window, background);
}

}  // namespace platform::x11
