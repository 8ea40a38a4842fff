/*
 * Makes the peer that fits a widget's kind and carries changes both ways between model and
 * toolkit. Update holds updating_ while Refresh runs, so toolkit callbacks set off by it are
 * dropped in ToModel and ToModelLater. Other callbacks reach the model at once through ToModel, or
 * wait in later_ for a zero timeout.
 */
#include "platform/x11/X11Widgets.h"

#include <utility>

#include "platform/x11/X11WidgetLook.h"
#include "platform/x11/X11WidgetPeer.h"

#include <FL/Fl.H>

namespace platform::x11 {

FlPeer::~FlPeer() {
  // The timeout holds a bare pointer to this peer, so a pending one must not outlive it.
  Fl::remove_timeout(RunLater, this);
  delete fl_;  // leaves its window on the way
}

void FlPeer::Adopt(Fl_Widget* fl, Fl_Group& window) {
  fl_ = fl;
  window.add(fl);
}

void FlPeer::Update() {
  if (!fl_) return;
  // Should Refresh lead back here, only the outermost call clears the flag; an inner one would let
  // callbacks through too early.
  bool outer = !updating_;
  updating_ = true;
  try {
    Refresh();
  } catch (...) {
    if (outer) updating_ = false;
    throw;
  }
  if (outer) updating_ = false;
  fl_->redraw();
}

void FlPeer::ToModel(const std::function<void()>& call) {
  if (updating_) return;
  try {
    widget_.Owner().System().Guarded(call);
  } catch (...) {
    // Even the error box failed; the toolkit's loop and the clock's timers go on.
  }
}

void FlPeer::ToModelLater(std::function<void()> call) {
  if (updating_) return;
  // Only the first call of a batch finds later_ empty, so three queued calls share one timeout.
  if (later_.empty()) Fl::add_timeout(0.0, RunLater, this);
  later_.push_back(std::move(call));
}

void FlPeer::RunLater(void* data) {
  auto* peer = static_cast<FlPeer*>(data);
  std::vector<std::function<void()>> calls;
  // Emptied before the calls run: one that queues another arms a new timeout and leaves this
  // loop's vector alone.
  calls.swap(peer->later_);
  for (const auto& call : calls) peer->ToModel(call);
}

core::Color FlPeer::Behind() const {
  return widget_.Look().Background == core::clNone ? background_ : widget_.Look().Background;
}

CreatedWidget CreateWidgetPeer(Widget& widget, Fl_Group& window, core::Color background) {
  Fl_Group* open = Fl_Group::current();
  Fl_Group::current(nullptr);  // every widget is placed by its peer, never by an open group
  std::unique_ptr<FlPeer> peer;
  switch (widget.Kind()) {
    case WidgetKind::Label:
    case WidgetKind::GroupBox: peer = CreateStaticPeer(widget, window, background); break;
    case WidgetKind::CheckBox:
    case WidgetKind::Button:
    case WidgetKind::PanelButton: peer = CreateButtonPeer(widget, window, background); break;
    case WidgetKind::RadioGroup: peer = CreateRadioGroupPeer(widget, window, background); break;
    case WidgetKind::SpinEdit:
    case WidgetKind::Edit: peer = CreateInputPeer(widget, window, background); break;
    case WidgetKind::DriveList:
    case WidgetKind::DirectoryList:
    case WidgetKind::FileList: peer = CreateListPeer(widget, window, background); break;
  }
  Fl_Group::current(open);
  // Read before the return moves peer away.
  Fl_Widget* toolkit = peer ? peer->Toolkit() : nullptr;
  return CreatedWidget{std::move(peer), toolkit};
}

}  // namespace platform::x11
