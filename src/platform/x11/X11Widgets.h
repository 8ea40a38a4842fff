#pragma once
// The toolkit side of the dialog widgets.
#include <memory>

#include "core/Color.h"
#include "platform/Widgets.h"

class Fl_Group;
class Fl_Widget;

namespace platform::x11 {

struct CreatedWidget {
  std::unique_ptr<WidgetPeer> Peer;
  Fl_Widget* Toolkit;  // owned by the peer
};

// Makes the toolkit widget of widget inside window, where background shows behind the widgets
// that have none of their own, with the peer that keeps it in step with the widget.
CreatedWidget CreateWidgetPeer(Widget& widget, Fl_Group& window, core::Color background);

}  // namespace platform::x11
