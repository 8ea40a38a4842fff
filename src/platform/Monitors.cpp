/*
 * Picks the monitor a window belongs to and works out a top-left position that keeps the window on
 * the desktop. KeptOnMonitors asks MonitorOf for the monitor, leaves a window alone if it spans
 * several work areas without a gap, and otherwise clamps it to that monitor's work area. Monitors
 * are chosen by their full bounds, but placement uses work areas, so a window lying over a desktop
 * panel still belongs to that panel's monitor. Nothing is stored between calls.
 */
#include "platform/Monitors.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

std::int64_t AreaOf(const Rect& r) {
  // Widened before multiplying, so the product of two large sides does not overflow int.
  return r.Empty() ? 0 : static_cast<std::int64_t>(r.Width()) * r.Height();
}

// The gap between two rectangles along one axis, 0 where they overlap on it.
std::int64_t Gap(int aFrom, int aTo, int bFrom, int bTo) {
  if (aTo <= bFrom) return static_cast<std::int64_t>(bFrom) - aTo;
  if (bTo <= aFrom) return static_cast<std::int64_t>(aFrom) - bTo;
  return 0;
}

std::int64_t SquaredDistance(const Rect& a, const Rect& b) {
  std::int64_t dx = Gap(a.Left, a.Right, b.Left, b.Right), dy = Gap(a.Top, a.Bottom, b.Top, b.Bottom);
  return dx * dx + dy * dy;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

// Every pixel of window lies in one of the areas: the window cut into the cells that the areas'
// edges make, each cell inside an area or not.
bool Covered(const Rect& window, const std::vector<Monitor>& monitors) {
  std::vector<int> xs{window.Left, window.Right}, ys{window.Top, window.Bottom};
  for (const Monitor& monitor : monitors) {
    const Rect& r = monitor.WorkArea;
    for (int x : {r.Left, r.Right})
      if (x > window.Left && x < window.Right) xs.push_back(x);
    for (int y : {r.Top, r.Bottom})
      if (y > window.Top && y < window.Bottom) ys.push_back(y);
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    // Areas that share an edge enter it twice; the zero-width strip between the copies holds no
    // pixels.
    if (xs[i] == xs[i + 1]) continue;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1]) continue;
      Rect cell{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      // No area's edge runs through a cell, so a cell not wholly inside an area lies wholly
      // outside it.
      bool inArea = std::any_of(monitors.begin(), monitors.end(),
                                [&](const Monitor& monitor) { return Inside(cell, monitor.WorkArea); });
      if (!inArea) return false;
    }
  }
  return true;
}

}  // namespace

// The result points into monitors, so it is valid only while that vector is unchanged.
const Monitor* MonitorOf(const Rect& window, const std::vector<Monitor>& monitors) {
  const Monitor* best = nullptr;
  std::int64_t bestArea = 0;
  for (const Monitor& monitor : monitors) {
    std::int64_t area = AreaOf(Intersect(window, monitor.Bounds));
    // Strictly greater: on a tie the earlier monitor wins, and one without overlap is not chosen
    // here.
    if (area > bestArea) {
      best = &monitor;
      bestArea = area;
    }
  }
  if (best) return best;
  std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
  for (const Monitor& monitor : monitors) {
    std::int64_t distance = SquaredDistance(window, monitor.Bounds);
    if (distance < nearest) {
      best = &monitor;
      nearest = distance;
    }
  }
  return best;
}

Point KeptOnMonitors(const Rect& window, const std::vector<Monitor>& monitors) {
  Point place{window.Left, window.Top};
  const Monitor* monitor = MonitorOf(window, monitors);
  if (!monitor) return place;
  const Rect& area = monitor->WorkArea;
  // Across monitors and seen whole: the user put it there.
  if (!Inside(window, area) && Covered(window, monitors)) return place;
  int width = window.Width(), height = window.Height();
  // The top-left limits come last and win when the window is too big: at width 1200 in an area
  // from 0 to 1000, X becomes -200, then 1.
  if (area.Bottom - height < place.Y) place.Y = area.Bottom - height;
  if (area.Right - width < place.X) place.X = area.Right - width;
  if (place.Y < area.Top + 1) place.Y = area.Top + 1;
  if (place.X < area.Left + 1) place.X = area.Left + 1;
  return place;
}

}  // namespace platform
