#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Color.h"
#include "text/Font.h"
#include "picture/Geometry.h"

namespace platform {

class Form;

enum class WidgetKind {
  Label, GroupBox, CheckBox, RadioGroup, SpinEdit, Edit, Button, PanelButton,
  DriveList, DirectoryList, FileList
};

// How a widget looks; the backend maps it onto its toolkit.
struct WidgetLook {
  platform::Font Font;                 // face, size or pixel height, colour, bold
  core::Color Background = core::clNone;  // clNone: the parent's
  int Bevel = 0;                       // panels used as buttons
  bool Centered = false;               // labels
  int ItemHeight = 0;                  // list boxes; 0: the toolkit's own
};

// The backend's side of a widget: shows the widget's current state.
class WidgetPeer {
 public:
  virtual ~WidgetPeer() = default;
  virtual void Update() = 0;
};

// A control of a dialog window. State lives here; setting it from code runs the change handler
// exactly as a user's change would, and setting the same state runs nothing. Handlers run in
// the error boundary. Bounds are in the form's client coordinates.
class Widget {
 public:
  Widget(Form& owner, WidgetKind kind, std::string name, Rect bounds, std::string caption, WidgetLook look);
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  WidgetKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Form& Owner() const { return owner_; }
  Rect Bounds() const { return bounds_; }
  const std::string& Caption() const { return caption_; }
  const WidgetLook& Look() const { return look_; }
  void SetFont(const platform::Font& font);
  bool Focused() const { return focused_; }
  void SetFocused(bool focused) { focused_ = focused; }

  void SetPeer(std::unique_ptr<WidgetPeer> peer);

 protected:
  void Changed();
  void Fire(const std::function<void()>& handler);

 private:
  Form& owner_;
  WidgetKind kind_;
  std::string name_;
  Rect bounds_;
  std::string caption_;
  WidgetLook look_;
  bool focused_ = false;
  std::unique_ptr<WidgetPeer> peer_;
};

// Label and group box: a caption only.
class StaticText final : public Widget {
 public:
  using Widget::Widget;
};

// Button, bitmap button, panel used as a button.
class Button final : public Widget {
 public:
  using Widget::Widget;
  std::function<void()> OnClick;
  void Click() { Fire(OnClick); }
};

class CheckBox final : public Widget {
 public:
  using Widget::Widget;
  std::function<void()> OnClick;
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);

 private:
  bool checked_ = false;
};

// A group of choices. An index above the last selects the last; below 0 selects none.
// The handler runs when a choice becomes selected.
class RadioGroup final : public Widget {
 public:
  RadioGroup(Form& owner, std::string name, Rect bounds, std::string caption, WidgetLook look,
             std::vector<std::string> items, int itemIndex);
  std::function<void()> OnClick;
  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);

 private:
  std::vector<std::string> items_;
  int itemIndex_;
};

// A whole number with arrows. The text may hold any typed number until the box loses the
// focus, which brings it to the nearest bound; text that is not a whole number has the value
// of the lower bound.
class SpinEdit final : public Widget {
 public:
  SpinEdit(Form& owner, std::string name, Rect bounds, WidgetLook look, int minValue, int maxValue, int value);
  std::function<void()> OnChange;
  int MinValue() const { return minValue_; }
  int MaxValue() const { return maxValue_; }
  const std::string& Text() const { return text_; }
  int Value() const;
  // From code: shown clamped to the bounds.
  void SetValue(int value);
  // What the user typed.
  void SetText(const std::string& text);
  // An arrow: one step within the bounds.
  void Step(int delta);
  void FocusLost();

 private:
  void TakeText(const std::string& text);
  int minValue_, maxValue_;
  std::string text_;
};

class EditBox final : public Widget {
 public:
  using Widget::Widget;
  std::function<void()> OnChange;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

 private:
  std::string text_;
};

// A list of texts with one selected item (drive list, directory list, file list).
class ListBox final : public Widget {
 public:
  using Widget::Widget;
  std::function<void()> OnChange;       // the selection changed
  std::function<void()> OnDoubleClick;
  const std::vector<std::string>& Items() const { return items_; }
  int ItemIndex() const { return itemIndex_; }
  // Replaces the items; the selection becomes selected (or none), without running OnChange.
  void SetItems(std::vector<std::string> items, int selected = -1);
  void SetItemIndex(int index);
  void DoubleClick() { Fire(OnDoubleClick); }

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

}  // namespace platform
