/*
 * Picks the clock class from the table's layout kind, so callers need only ClockModel and own the
 * result through the pointer.
 */
#include "shell/MakeClock.h"

#include "shell/OneWindowClock.h"
#include "shell/StripClock.h"

namespace shell {

std::unique_ptr<ClockModel> MakeClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store) {
  if (table.Face.Kind == face::LayoutKind::Strips) return std::make_unique<StripClock>(table, system, store);
  return std::make_unique<OneWindowClock>(table, system, store);
}

}  // namespace shell
