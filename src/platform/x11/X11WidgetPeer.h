#pragma once
// Internal to the widget peers: what every peer shares.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Form.h"
#include "platform/Widgets.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

namespace platform::x11 {

// A peer owns its toolkit widget. Update() shows the model's state and never calls back into
// the model; the toolkit's callbacks reach the model only through ToModel/ToModelLater.
class FlPeer : public WidgetPeer {
 public:
  ~FlPeer() override;
  FlPeer(const FlPeer&) = delete;
  FlPeer& operator=(const FlPeer&) = delete;
  void Update() final;
  Fl_Widget* Toolkit() const { return fl_; }

 protected:
  FlPeer(Widget& widget, core::Color background) : widget_(widget), background_(background) {}
  // Takes the toolkit widget, made while no group was open, and puts it into window.
  void Adopt(Fl_Widget* fl, Fl_Group& window);
  virtual void Refresh() = 0;
  // Runs a model call from a toolkit callback inside the error boundary; nothing escapes it.
  void ToModel(const std::function<void()>& call);
  // The same from the event loop after the current event: for calls that refill the widget
  // whose event is still being handled.
  void ToModelLater(std::function<void()> call);
  // What shows behind the widget: its own background, else its parent's.
  core::Color Behind() const;
  bool Updating() const { return updating_; }

  Widget& widget_;
  Fl_Widget* fl_ = nullptr;

 private:
  static void RunLater(void* data);
  core::Color background_;
  bool updating_ = false;
  std::vector<std::function<void()>> later_;
};

// One maker per kind family.
std::unique_ptr<FlPeer> CreateStaticPeer(Widget& widget, Fl_Group& window, core::Color background);
std::unique_ptr<FlPeer> CreateButtonPeer(Widget& widget, Fl_Group& window, core::Color background);
std::unique_ptr<FlPeer> CreateRadioGroupPeer(Widget& widget, Fl_Group& window, core::Color background);
std::unique_ptr<FlPeer> CreateInputPeer(Widget& widget, Fl_Group& window, core::Color background);
std::unique_ptr<FlPeer> CreateListPeer(Widget& widget, Fl_Group& window, core::Color background);

}  // namespace platform::x11
