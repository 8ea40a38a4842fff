#include "platform/x11/ToolkitPreferences.h"

#include <cstdio>

#include <FL/Fl.H>
#include <FL/Fl_Plugin.H>
#include <FL/Fl_Preferences.H>

// The toolkit's preferences as the programs have them: nothing is read or written, and every
// value is its default. Fl::option is their one reader in the programs, and the plug-in list
// (for OpenGL devices, which the programs do not link) is kept in them too. These definitions
// take the place of the toolkit's own, so its file code is never linked in: a toolkit part
// that needs more of it fails the link instead of writing files.

Fl_Preferences::Fl_Preferences(Root, const char*, const char*) : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::Fl_Preferences(Fl_Preferences&, const char*) : node(nullptr), rootNode(nullptr) {}

Fl_Preferences::~Fl_Preferences() = default;

char Fl_Preferences::get(const char*, int& value, int defaultValue) {
  value = defaultValue;
  return 0;
}

const char* Fl_Preferences::newUUID() {
  // Names images that the toolkit shares; unique within the process is enough.
  static unsigned long count = 0;
  static char text[40];
  std::snprintf(text, sizeof text, "lumatick-image-%lu", ++count);
  return text;
}

Fl_Plugin_Manager::Fl_Plugin_Manager(const char* klass) : Fl_Preferences(USER, "plugins", klass) {}

Fl_Plugin_Manager::~Fl_Plugin_Manager() = default;

Fl_Plugin* Fl_Plugin_Manager::plugin(const char*) { return nullptr; }

namespace platform::x11 {

void UseDefaultToolkitOptions() {
  // The first question reads every option, here from the defaults above.
  Fl::option(Fl::OPTION_VISIBLE_FOCUS);
}

}  // namespace platform::x11
