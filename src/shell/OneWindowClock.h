#pragma once
#include "platform/Panel.h"
#include "shell/ClockModel.h"

namespace shell {

// The clock of one window (the BCD and the binary clock): the lamps on one face image, with
// the digital strip above them where the face has one. It sets up while it is created.
class OneWindowClock final : public ClockModel {
 public:
  OneWindowClock(const ProgramTable& table, platform::WindowSystem& system, core::Store& store);

  platform::Panel& StripPanel() { return *stripPanel_; }
  // The height of the strip above the face: 0 while it is hidden.
  int StripHeight() const { return stripHeight_; }
  // The digital strip's height in pixels.
  int ScaledStripHeight() const { return face::StripPanelHeight * Scale(); }
  void ShowStrip(bool shown) override;
  void PrepareFirstFrame() override;
  bool OptionsFollowStoredTexts() const override { return true; }
  bool OptionsActOnlyWhileShown() const override { return false; }

 private:
  void Setup();
  // The background of the mode: colour, picture, or the desktop behind the face ("Clear").
  void PaintBackground();
  // The strip as the stored UpperDisplay has it, with the font for the lamp size.
  void StripToggled();
  void PaintWholeFace() override;
  void FinishWholeFace() override;
  void RepaintAfterRedraw() override;
  void ShowTimeText(const std::string& text) override;
  void Activated() override {}
  void LeftReleased() override;
  void RecordPlaces() override {}

  platform::Panel* stripPanel_ = nullptr;
  WindowDrag drag_;
  int stripHeight_ = 0;
};

}  // namespace shell
