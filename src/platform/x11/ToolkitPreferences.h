#pragma once

namespace platform::x11 {

// The toolkit's options (visible focus, tooltips, ...) at their built-in defaults. The toolkit
// would read them from preference files, and create and rewrite those files under $HOME/.fltk
// (and, run as root, under /etc/fltk) the first time a widget asks; the programs write nothing
// but their settings, so the toolkit's preferences are kept in memory only.
void UseDefaultToolkitOptions();

}  // namespace platform::x11
