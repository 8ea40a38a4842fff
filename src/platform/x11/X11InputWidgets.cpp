// Text boxes: the edit box and the spin box with its two arrows.
#include <functional>
#include <string>

#include "platform/SystemColors.h"
#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Repeat_Button.H>

namespace platform::x11 {

namespace {

// A one-line text box that reports losing the keyboard focus.
class TextBox final : public Fl_Input {
 public:
  TextBox(int x, int y, int w, int h) : Fl_Input(x, y, w, h) {}
  std::function<void()> OnFocusLost;
  int handle(int event) override {
    // The base class handles the event first, so OnFocusLost runs after Fl_Input has done its own
    // unfocus work; its result is returned unchanged.
    int used = Fl_Input::handle(event);
    if (event == FL_UNFOCUS && OnFocusLost) OnFocusLost();
    return used;
  }
};

void ApplyTextLook(Fl_Input& input, const Font& font) {
  input.textfont(ToFlFont(font));
  input.textsize(ToFlSize(font));
  input.textcolor(ToFlColor(font.Color));
  input.color(ToFlColor(0x00FFFFFF));
  input.box(FL_DOWN_BOX);
}

// The model's text into the box, unless it already shows it (keeps the cursor where it is).
void ShowText(Fl_Input& input, const std::string& text) {
  const char* shown = input.value();
  if (shown && text == shown) return;
  input.value(text.c_str(), static_cast<int>(text.size()));
}

// Built from the box's own length rather than up to the first zero byte; a null value gives an
// empty string.
std::string TextOf(const Fl_Input& input) {
  const char* value = input.value();
  return value ? std::string(value, static_cast<std::size_t>(input.size())) : std::string();
}

class EditPeer final : public FlPeer {
 public:
  EditPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    input_ = new TextBox(b.Left, b.Top, b.Width(), b.Height());
    // The callback runs at each edit, not just on Enter or when focus leaves, so the model follows
    // the typing.
    input_->when(FL_WHEN_CHANGED);
    input_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<EditPeer*>(data);
          std::string text = TextOf(*self->input_);
          // The lambda holds text by reference, so it may run only while this callback is still on
          // the stack.
          self->ToModel([self, &text] { static_cast<EditBox&>(self->widget_).SetText(text); });
        },
        this);
    Adopt(input_, window);
  }

 private:
  void Refresh() override {
    ApplyTextLook(*input_, widget_.Look().Font);
    ShowText(*input_, static_cast<const EditBox&>(widget_).Text());
  }
  TextBox* input_;
};

constexpr int ArrowWidth = 13;

// Edits, arrow steps and loss of focus all go to the model through ToModel; Refresh brings the
// model's text back into the box.
class SpinPeer final : public FlPeer {
 public:
  SpinPeer(Widget& widget, Fl_Group& window, core::Color background) : FlPeer(widget, background) {
    Rect b = widget.Bounds();
    // A width of 60 gives arrows of 13 and text of 47; a width of 20 is not above 26, so each gets
    // 10.
    int arrowWidth = b.Width() > 2 * ArrowWidth ? ArrowWidth : b.Width() / 2;
    int textWidth = b.Width() - arrowWidth;
    group_ = new Fl_Group(b.Left, b.Top, b.Width(), b.Height());
    // A new Fl_Group makes itself the current group; without end(), widgets created later
    // elsewhere would land in it.
    group_->end();
    input_ = new TextBox(b.Left, b.Top, textWidth, b.Height());
    input_->when(FL_WHEN_CHANGED);
    input_->callback(
        [](Fl_Widget*, void* data) {
          auto* self = static_cast<SpinPeer*>(data);
          std::string text = TextOf(*self->input_);
          self->ToModel([self, &text] { self->Spin().SetText(text); });
        },
        this);
    input_->OnFocusLost = [this] { ToModel([this] { Spin().FocusLost(); }); };
    group_->add(input_);
    // The lower arrow takes the odd pixel: a height of 21 splits into 10 and 11.
    int upHeight = b.Height() / 2;
    MakeArrow(b.Left + textWidth, b.Top, arrowWidth, upHeight, "@-18>", +1);
    MakeArrow(b.Left + textWidth, b.Top + upHeight, arrowWidth, b.Height() - upHeight, "@-12>", -1);
    // Only the group is adopted; the text box and arrows are its children, and an FLTK group
    // deletes its children with itself.
    Adopt(group_, window);
  }

 private:
  SpinEdit& Spin() const { return static_cast<SpinEdit&>(widget_); }

  void MakeArrow(int x, int y, int w, int h, const char* symbol, int step) {
    auto* arrow = new Fl_Repeat_Button(x, y, w, h, symbol);
    arrow->box(FL_UP_BOX);
    arrow->down_box(FL_DOWN_BOX);
    arrow->color(ToFlColor(SurfaceColor));
    arrow->labelsize(7);
    arrow->clear_visible_focus();  // the text keeps the focus, as the arrows of a spin box do
    // Only the sign of step counts here. A repeat button calls this again and again while held.
    arrow->callback(step > 0 ? &StepUp : &StepDown, this);
    group_->add(arrow);
  }
  static void StepUp(Fl_Widget*, void* data) { static_cast<SpinPeer*>(data)->StepBy(+1); }
  static void StepDown(Fl_Widget*, void* data) { static_cast<SpinPeer*>(data)->StepBy(-1); }
  void StepBy(int delta) { ToModel([this, delta] { Spin().Step(delta); }); }

  void Refresh() override {
    ApplyTextLook(*input_, widget_.Look().Font);
    ShowText(*input_, Spin().Text());
  }
  Fl_Group* group_;
  TextBox* input_;
};

}  // namespace

// Any kind other than SpinEdit gets an EditPeer, which casts its widget to EditBox unchecked, so
// callers must pass one of these two.
std::unique_ptr<FlPeer> CreateInputPeer(Widget& widget, Fl_Group& window, core::Color background) {
  if (widget.Kind() == WidgetKind::SpinEdit) return std::make_unique<SpinPeer>(widget, window, background);
  return std::make_unique<EditPeer>(widget, window, background);
}

}  // namespace platform::x11
