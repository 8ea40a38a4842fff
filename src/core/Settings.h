#pragma once
#include <cstdint>
#include <string>

#include "core/Color.h"
#include "core/SettingKinds.h"

namespace core {

// Every setting of the three programs, as held in memory. A program uses the ones in its table.
struct Settings {
  StackingMode OnTop = StackingMode::Top;
  Color Backgrnd = 0;
  Color LedOnIn = 0;
  Color LedOnOut = 0;
  Color LedOffIn = 0;
  Color LedOffOut = 0;
  Color HighLightOn = 0;
  Color HighLightOff = 0;
  // Held as texts until the set-up places the window.
  std::string TopText;
  std::string LeftText;
  std::int32_t Top2 = 0;
  std::int32_t Left2 = 0;
  std::int32_t Top3 = 0;
  std::int32_t Left3 = 0;
  std::int32_t LEDSize = 0;
  std::int32_t IWide = 0;
  std::int32_t IHigh = 0;
  std::int32_t CWide = 0;
  std::int32_t CHigh = 0;
  bool Moveable = false;
  bool UpperDisplay = false;
  bool Colons = false;
  bool Seconds = false;
  bool PMLite = false;
  bool LeastTop = false;
  bool Hide = false;
  bool Vertical = false;
  bool SmallFont = false;
  // Flags whose stored text is kept until the options window turns it into the flag.
  std::string MoveableText;
  std::string UpperDisplayText;
  std::string ColonsText;
  std::string SecondsText;
  std::string PMLiteText;
  BackgroundMode Back = BackgroundMode::Colour;
  std::string Picture;
  std::string DriveStr;
  std::string DirectoryStr;
  HourMode Military{};  // 0 until read: neither kind
};

}  // namespace core
