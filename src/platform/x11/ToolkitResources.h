#pragma once
// What the toolkit loads for a dialog and keeps for the program's life unless told otherwise:
// the input method (with its Compose table) and the Xft fonts of every size drawn.
#include <X11/Xlib.h>

namespace platform::x11 {

// Before the toolkit first draws text on display: fonts it no longer uses are freed at once
// rather than kept for a later open.
void FreeUnusedFontsAtOnce(Display* display);

// Closes the toolkit's input method and the fonts its dialogs opened; only while no toolkit
// window exists. The toolkit opens its fonts again when it next draws text; the input method
// comes back with ReopenInputMethod. Returns whether an input method was closed.
bool ReleaseToolkitResources(Display* display);

// Has the toolkit open an input method again, as when it opened the display.
void ReopenInputMethod(Display* display);

}  // namespace platform::x11
