#pragma once
#include <vector>

#include "picture/Geometry.h"

namespace platform {

// One monitor of the screen: its place on the screen and the part of it that the desktop leaves
// to windows (its panels taken off).
struct Monitor {
  Rect Bounds;
  Rect WorkArea;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The monitor that holds most of window; a window on none of them: the nearest. Nothing when
// there are no monitors.
const Monitor* MonitorOf(const Rect& window, const std::vector<Monitor>& monitors);

// Where a window at window's place is kept: where it is when wholly on the work area of one
// monitor (not at its top or left edge) or, across several, wholly on their work areas;
// otherwise moved onto the work area of the monitor that holds most of it (the nearest if none
// does), its bottom-right corner first, then its top-left one more than the area's corner.
Point KeptOnMonitors(const Rect& window, const std::vector<Monitor>& monitors);

}  // namespace platform
