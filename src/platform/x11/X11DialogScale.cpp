/*
 * Multiplies a window, its direct children and their text sizes by a whole factor in place, so a
 * second call would enlarge them again.
 */
#include "platform/x11/X11DialogScale.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

namespace platform::x11 {

void ScaleDialog(Fl_Window& window, int n) {
  if (n <= 1) return;
  window.resizable(nullptr);  // the children are scaled below, not stretched with it
  window.size(window.w() * n, window.h() * n);
  for (int i = 0; i < window.children(); ++i) {
    Fl_Widget& child = *window.child(i);
    child.resize(child.x() * n, child.y() * n, child.w() * n, child.h() * n);
    child.labelsize(child.labelsize() * n);
    if (auto* input = dynamic_cast<Fl_Input*>(&child)) input->textsize(input->textsize() * n);
    if (auto* browser = dynamic_cast<Fl_Browser*>(&child)) {
      browser->textsize(browser->textsize() * n);
      // A browser's own size may be 0, meaning the global default, so that default is multiplied
      // instead.
      browser->scrollbar_size(Fl::scrollbar_size() * n);
    }
  }
  window.resizable(&window);
  // Forgets the remembered layout, so later resizing starts from the scaled one.
  window.init_sizes();
}

}  // namespace platform::x11
