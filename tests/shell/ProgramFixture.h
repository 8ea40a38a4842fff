#pragma once
// A whole program on the headless window system with a real store file in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/FileStore.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "programs/Program.h"
#include "programs/Tables.h"
#include "shell/OneWindowClock.h"
#include "shell/StripClock.h"

namespace testing_support {

class TempConfig {
 public:
  TempConfig() {
    char pattern[] = "/tmp/lumatick-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempConfig() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }
  std::string StoreFile(const std::string& program) const { return path_ + "/Kestrune/" + program + ".reg"; }
  // Writes a store with the given "Name"="Text" lines.
  void WriteStore(const std::string& program, const std::string& lines) const {
    std::filesystem::create_directories(path_ + "/Kestrune");
    std::ofstream out(StoreFile(program));
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrune\\" << program << "]\n" << lines;
  }
  std::string ReadStore(const std::string& program) const {
    std::ifstream in(StoreFile(program));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

struct RunningProgram {
  explicit RunningProgram(const shell::ProgramTable& table, const TempConfig& config, int hour = 9, int minute = 5,
                          int second = 37)
      : store(config.Path()) {
    system.Time().SetWall(1000LL * 86400 * 20000);
    system.Time().SetTime(hour, minute, second, 100);
    program = std::make_unique<programs::Program>(table, system, store);
  }
  // On these monitors from the start, at 09:05:37.
  RunningProgram(const shell::ProgramTable& table, const TempConfig& config, std::vector<platform::Monitor> monitors)
      : store(config.Path()) {
    system.Time().SetWall(1000LL * 86400 * 20000);
    system.Time().SetTime(9, 5, 37, 100);
    system.SetMonitors(std::move(monitors));
    program = std::make_unique<programs::Program>(table, system, store);
  }
  shell::ClockModel& Clock() { return program->Clock(); }
  const face::Face& Face() { return program->Clock().Face(); }
  // The digital strip panel of a one-window clock; null for the strip clock.
  platform::Panel* StripPanel() {
    auto* clock = dynamic_cast<shell::OneWindowClock*>(&program->Clock());
    return clock ? &clock->StripPanel() : nullptr;
  }
  shell::OneWindowClock& OneWindow() { return dynamic_cast<shell::OneWindowClock&>(program->Clock()); }
  // The minutes and seconds strips of the strip clock.
  const std::vector<std::unique_ptr<shell::StripWindow>>& Strips() {
    return dynamic_cast<shell::StripClock&>(program->Clock()).Strips();
  }
  // Starts the loop (shows the main window, activates it) and runs it for ms.
  void StartAndRun(std::int64_t ms) {
    program->Start();
    Clock().ClockForm().Activated();
    system.Advance(ms);
  }

  platform::headless::HeadlessWindowSystem system;
  core::FileStore store;
  std::unique_ptr<programs::Program> program;
};

// Whether the lamp whose cell starts at corner shows lit (its inner disc in the lit colour).
inline std::uint32_t CentrePixel(const platform::Bitmap& content, platform::Point corner, int s, int top = 0) {
  return content.Pixel(corner.X + s / 2, corner.Y + s / 2 + top);
}

}  // namespace testing_support
