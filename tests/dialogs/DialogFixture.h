#pragma once
// Helpers for the options window and picture selection tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dialogs/OptionsDialog.h"
#include "shell/ProgramFixture.h"

namespace testing_support {

// The options window's widget of that name and kind; fails the test when there is none.
template <typename T>
T& OptionsWidget(programs::Program& program, const std::string& name) {
  auto* widget = dynamic_cast<T*>(program.Options().Form().FindWidget(name));
  if (!widget) {
    ADD_FAILURE() << "no widget " << name;
    throw std::runtime_error("no widget " + name);
  }
  return *widget;
}

// Whole-face repaints since the call log was cleared: each one reshapes the clock window.
inline int Repaints(platform::headless::HeadlessWindowSystem& system) {
  auto calls = system.CallsOf("Form1");
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("Shape(", 0) == 0;
  }));
}

inline int CountOf(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

}  // namespace testing_support
