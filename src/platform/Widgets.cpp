/*
 * Holds the state of dialog controls and reports changes to it. The setters share one path: bring
 * the new value into range, return if nothing differs, store it, let the peer redraw through
 * Changed, then run the handler through Fire. The handler comes last, so it finds both the state
 * and the display up to date, and setting the same value again from inside it ends at once.
 */
#include "platform/Widgets.h"

#include <cstdint>
#include <cstdlib>

#include "core/NumberText.h"
#include "platform/Form.h"

namespace platform {

Widget::Widget(Form& owner, WidgetKind kind, std::string name, Rect bounds, std::string caption, WidgetLook look)
    : owner_(owner),
      kind_(kind),
      name_(std::move(name)),
      bounds_(bounds),
      caption_(std::move(caption)),
      look_(std::move(look)) {}

Widget::~Widget() = default;

void Widget::SetFont(const platform::Font& font) {
  if (font == look_.Font) return;
  look_.Font = font;
  Changed();
}

void Widget::SetPeer(std::unique_ptr<WidgetPeer> peer) {
  peer_ = std::move(peer);
  // Updating at once makes a new peer show whatever was set before it was attached.
  Changed();
}

void Widget::Changed() {
  // A widget without a peer still keeps its state and runs its handlers.
  if (peer_) peer_->Update();
}

void Widget::Fire(const std::function<void()>& handler) { owner_.System().Guarded(handler); }

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Changed();
  Fire(OnClick);
}

RadioGroup::RadioGroup(Form& owner, std::string name, Rect bounds, std::string caption, WidgetLook look,
                       std::vector<std::string> items, int itemIndex)
    : Widget(owner, WidgetKind::RadioGroup, std::move(name), bounds, std::move(caption), std::move(look)),
      items_(std::move(items)),
      itemIndex_(itemIndex) {}

void RadioGroup::SetItemIndex(int index) {
  int last = static_cast<int>(items_.size()) - 1;
  // Clamping comes before the comparison, so with three items and the last selected, index 5
  // becomes 2 and runs nothing. In an empty group last is -1, so any index ends as none.
  if (index > last) index = last;
  if (index < 0) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  // Clearing the selection redraws the group but runs no handler.
  if (index >= 0) Fire(OnClick);
}

SpinEdit::SpinEdit(Form& owner, std::string name, Rect bounds, WidgetLook look, int minValue, int maxValue,
                   int value)
    : Widget(owner, WidgetKind::SpinEdit, std::move(name), bounds, "", std::move(look)),
      minValue_(minValue),
      maxValue_(maxValue),
      text_(std::to_string(value)) {}

int SpinEdit::Value() const {
  // The store's number rule (leading spaces, '$' hex or a signed decimal, 32 bits); anything
  // else is the lower bound.
  try {
    return core::TextToNumber(text_);
  } catch (const core::ConvertError&) {
    return minValue_;
  }
}

void SpinEdit::TakeText(const std::string& text) {
  // The texts are compared, not the numbers: going from "07" to "7" counts as a change and runs
  // OnChange.
  if (text == text_) return;
  text_ = text;
  Changed();
  Fire(OnChange);
}

void SpinEdit::SetValue(int value) {
  if (value < minValue_) value = minValue_;
  if (value > maxValue_) value = maxValue_;
  TakeText(std::to_string(value));
}

void SpinEdit::SetText(const std::string& text) { TakeText(text); }

void SpinEdit::Step(int delta) {
  // Added in 64 bits, so a step from a value near the limit of int cannot overflow before it is
  // clamped. With bounds 1 to 10 and "50" typed, a step of -1 gives 49, then 10.
  long long next = static_cast<long long>(Value()) + delta;
  if (next < minValue_) next = minValue_;
  if (next > maxValue_) next = maxValue_;
  TakeText(std::to_string(next));
}

void SpinEdit::FocusLost() {
  // The box then shows the number it uses, within the bounds.
  SetValue(Value());
}

void EditBox::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  Changed();
  Fire(OnChange);
}

void ListBox::SetItems(std::vector<std::string> items, int selected) {
  items_ = std::move(items);
  // Checked against the new items, which must already be in place. An index outside them selects
  // nothing instead of the nearest item.
  itemIndex_ = selected >= 0 && selected < static_cast<int>(items_.size()) ? selected : -1;
  Changed();
}

void ListBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  Changed();
  // Unlike in RadioGroup, losing the selection also runs the handler, so OnChange must cope with
  // an index of -1.
  Fire(OnChange);
}

}  // namespace platform
