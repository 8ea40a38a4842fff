// Labels and group boxes: a caption, no input.
#include <string>
#include <vector>

#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl_Box.H>

namespace platform::x11 {

namespace {

// A label: its caption where the caption plan puts it, on its own colour if it has one.
class LabelPeer final : public FlPeer {
 public:
  LabelPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    box_ = new Captioned<Fl_Box>(b.Left, b.Top, b.Width(), b.Height());
    Adopt(box_, window);
  }

 private:
  void Refresh() override {
    const WidgetLook& look = widget_.Look();
    box_->Captions = CaptionsOf(widget_);
    // A label without a colour of its own lets the window show through.
    if (look.Background == core::clNone) {
      box_->box(FL_NO_BOX);
    } else {
      box_->box(FL_FLAT_BOX);
      box_->color(ToFlColor(look.Background));
    }
  }
  Captioned<Fl_Box>* box_;
};

// A frame with its caption; the controls inside it are the window's own, drawn after it.
class GroupFrame final : public Fl_Widget {
 public:
  GroupFrame(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  std::vector<CaptionPlace> Captions;
  Fl_Color Background = FL_BACKGROUND_COLOR;
  void draw() override {
    DrawGroupFrame(x(), y(), w(), h(), Captions.empty() ? nullptr : &Captions.front(), Background);
  }
  int handle(int) override { return 0; }
};

class GroupBoxPeer final : public FlPeer {
 public:
  GroupBoxPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    frame_ = new GroupFrame(b.Left, b.Top, b.Width(), b.Height());
    Adopt(frame_, window);
  }

 private:
  void Refresh() override {
    frame_->Captions = CaptionsOf(widget_);
    frame_->Background = ToFlColor(Behind());
  }
  GroupFrame* frame_;
};

}  // namespace

std::unique_ptr<FlPeer> CreateStaticPeer(Widget& widget, Fl_Group& window, core::Color background) {
  if (widget.Kind() == WidgetKind::GroupBox) return std::make_unique<GroupBoxPeer>(widget, window, background);
  return std::make_unique<LabelPeer>(widget, window, background);
}

}  // namespace platform::x11
