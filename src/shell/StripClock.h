#pragma once
#include <memory>
#include <vector>

#include "shell/ClockModel.h"
#include "shell/StripWindow.h"

namespace shell {

// The strip clock: hours, minutes and seconds each on a strip window of its own. At creation it
// only reads the store; its first activation sizes and places the three strips, paints their
// background and shape, blanks the lamps, starts the tick and applies the stacking mode.
class StripClock final : public ClockModel {
 public:
  StripClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store);

  // The minutes and seconds strips (the clock window is the hours strip).
  const std::vector<std::unique_ptr<StripWindow>>& Strips() const { return strips_; }
  void ShowStrip(bool) override {}
  // The set-up of the first activation, done before the strips are mapped.
  void PrepareFirstFrame() override;
  bool OptionsFollowStoredTexts() const override { return false; }
  bool OptionsActOnlyWhileShown() const override { return true; }

 private:
  // The set-up of the first activation.
  void Setup();
  void PaintWholeFace() override;
  void FinishWholeFace() override;
  void RepaintAfterRedraw() override { RepaintForm(); }
  void ShowTimeText(const std::string&) override {}
  void Activated() override;
  void LeftReleased() override {}
  void RecordPlaces() override;

  WindowDrag drag_;
  std::vector<std::unique_ptr<StripWindow>> strips_;
  bool activatedOnce_ = false;
};

}  // namespace shell
