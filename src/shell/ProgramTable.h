#pragma once
#include <cstdint>
#include <span>

#include "core/Settings.h"
#include "core/SettingsTable.h"
#include "core/TimeEncoding.h"
#include "face/FaceLayout.h"

namespace platform {
struct FormLayout;
}

namespace shell {

// A window's name, caption and creation place.
struct WindowPlace {
  const char* Name;
  const char* Caption;
  int Left, Top, Width, Height;
  bool Visible;
};

// A borderless lamp window of the program, as its place describes it.
platform::FormLayout LampWindowSpec(const char* className, const WindowPlace& place);

// A further strip window and the settings that hold its place.
struct StripPlace {
  WindowPlace Window;
  std::int32_t core::Settings::*Top;
  std::int32_t core::Settings::*Left;
};

// Everything in which one program of the family differs from the others.
struct ProgramTable {
  const char* Name;   // executable, WM_CLASS class, help page
  const char* Key;    // store key
  const char* Title;  // application title, used by message boxes
  std::span<const core::ReadSpec> Reads;
  std::span<const core::WriteSpec> Writes;
  core::CutTable Cuts;
  face::FaceLayout Face;
  WindowPlace ClockWindow;
  std::span<const StripPlace> StripWindows;  // the strip clock's minutes and seconds strips
};

}  // namespace shell
