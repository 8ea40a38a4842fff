#pragma once
// A dialog laid out at 96 dpi, drawn at the screen's whole factor like the options window and the
// message boxes: every control n times its place and size, its texts rendered n times larger.
class Fl_Window;

namespace platform::x11 {

// Before the window is first shown, so that the frame is made for the final size.
void ScaleDialog(Fl_Window& window, int n);

}  // namespace platform::x11
