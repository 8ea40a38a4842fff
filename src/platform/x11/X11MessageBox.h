#pragma once
#include <memory>
#include <string>

#include "picture/Geometry.h"

namespace platform::x11 {

// A message box of the program: its text beside an icon and one "OK" button. The text is broken
// to lines so that the box is at most two thirds of the screen wide; a text taller than the
// work area scrolls, so the button is always on the screen. The box is centred in the work area
// and drawn at the screen's factor (scale), its text rendered at that size. screen and workArea
// are those of the monitor the box shows on.
class X11MessageBox {
 public:
  enum class Kind { Message, Error };
  X11MessageBox(Kind kind, const std::string& title, const std::string& text, const Rect& screen,
                const Rect& workArea, int scale);
  ~X11MessageBox();
  X11MessageBox(const X11MessageBox&) = delete;
  X11MessageBox& operator=(const X11MessageBox&) = delete;

  void Show();
  // Until it is answered or hidden from outside (the program is ending).
  bool Shown() const;
  // True when the user closed it: its button, Enter, Escape or its close box.
  bool Answered() const { return answered_; }

 private:
  class Window;
  std::unique_ptr<Window> window_;
  bool answered_ = false;
};

}  // namespace platform::x11
