#include "platform/x11/ToolkitResources.h"

#include <dlfcn.h>

#include <vector>

#include <X11/Xresource.h>
#include <X11/Xft/Xft.h>

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/x11/X11WidgetLook.h"

namespace platform::x11::toolkit_layout {

// The toolkit's table of font slots and each slot's list of opened sizes, as its X11 build with
// Xft lays them out; its installed headers leave them out.
struct FontSize {
  FontSize* next;
  int size;
  XftFont* font;
};
struct FontSlot {
  const char* name;
  char prettyName[128];
  FontSize* first;
  char** xlist;
  int n;
};

}  // namespace platform::x11::toolkit_layout

// The toolkit's own, not in its installed headers either.
extern platform::x11::toolkit_layout::FontSlot* fl_fonts;
extern XIC fl_xim_ic;
extern void* fl_xftfont;
int fl_handle(const XEvent& event);
void fl_xim_deactivate();

namespace {

// The opens of an input method still to be refused: how the toolkit is made to forget its own.
int refusedOpens = 0;

}  // namespace

// The toolkit keeps the input method it opens in a variable of its own; it forgets it, and opens
// one again, when an open fails after a window of another client was destroyed (its sign that an
// input method server went away). Every open passes here, the toolkit's and Xlib's.
extern "C" XIM XOpenIM(Display* display, XrmDatabase database, char* name, char* className) {
  if (refusedOpens > 0) {
    --refusedOpens;
    return nullptr;
  }
  using Open = XIM (*)(Display*, XrmDatabase, char*, char*);
  static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenIM"));
  return open ? open(display, database, name, className) : nullptr;
}

namespace platform::x11 {

namespace {

// Has the toolkit handle the sign of a lost input method server with opens refused times: one
// refusal forgets its input method and opens a new one, two leave it without.
void RestartToolkitInputMethod(Display* display, int refused) {
  static int placeholder;
  if (!fl_xim_ic) fl_xim_ic = reinterpret_cast<XIC>(&placeholder);  // replaced before any use
  XEvent lost{};
  lost.xdestroywindow.type = DestroyNotify;
  lost.xdestroywindow.display = display;
  lost.xdestroywindow.event = lost.xdestroywindow.window = DefaultRootWindow(display);
  const XEvent* handled = fl_xevent;
  refusedOpens = refused;
  fl_handle(lost);
  refusedOpens = 0;
  fl_xevent = handled;
  if (fl_xim_ic == reinterpret_cast<XIC>(&placeholder)) fl_xim_ic = nullptr;
}

void CloseToolkitFonts(Display* display) {
  std::vector<XftFont*> open;
  for (int slot = 0; slot < FontSlotsEnd(); ++slot) {
    const toolkit_layout::FontSlot& entry = fl_fonts[slot];
    if (!entry.name || !entry.first) continue;
    for (const toolkit_layout::FontSize* size = entry.first; size; size = size->next)
      if (size->font) open.push_back(size->font);
    // Naming a slot anew drops its sizes; the toolkit closes none of their fonts itself.
    const char* name = entry.name;
    Fl::set_font(static_cast<Fl_Font>(slot), "");
    Fl::set_font(static_cast<Fl_Font>(slot), name);
  }
  fl_xftfont = nullptr;
  for (XftFont* font : open) XftFontClose(display, font);  // one reference per size
}

}  // namespace

void FreeUnusedFontsAtOnce(Display* display) {
  // Xft's settings for the display are those it would take from the display's resources, and a
  // font nothing uses is freed rather than kept for a later open.
  FcPattern* settings = FcPatternCreate();
  if (!settings) return;
  XftDefaultSubstitute(display, DefaultScreen(display), settings);
  FcPatternDel(settings, FC_PIXEL_SIZE);  // what a pattern without a size would get: each has its own
  FcPatternDel(settings, XFT_MAX_GLYPH_MEMORY);  // the display's own bound stays
  FcPatternDel(settings, XFT_MAX_UNREF_FONTS);
  FcPatternAddInteger(settings, XFT_MAX_UNREF_FONTS, 0);
  if (!XftDefaultSet(display, settings)) FcPatternDestroy(settings);
}

bool ReleaseToolkitResources(Display* display) {
#if FL_API_VERSION != 10308
  // The font table's layout and the input method's handling above are this version's; another
  // keeps its fonts and input method.
  (void)display;
  return false;
#endif
  CloseToolkitFonts(display);
  if (!fl_xim_ic) return false;
  XIM method = XIMOfIC(fl_xim_ic);
  fl_xim_deactivate();  // its input context, and the window it was for
  RestartToolkitInputMethod(display, 2);
  XCloseIM(method);
  return true;
}

void ReopenInputMethod(Display* display) {
#if FL_API_VERSION == 10308
  RestartToolkitInputMethod(display, 1);
#else
  (void)display;
#endif
}

}  // namespace platform::x11
