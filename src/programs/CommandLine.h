#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shell/ProgramTable.h"

namespace programs {

// How a program ends, as its exit status.
enum ExitStatus : int {
  Saved = 0,        // the settings were saved
  NotSaved = 1,     // the settings could not be saved (also after a lost display), or there is no display
  WrongUsage = 2,   // a wrong option
  DisplayLost = 3,  // the display connection was lost; the settings were saved
};

// What the command line asks for: the clock (on the given display), or a text and an end.
struct CommandLine {
  enum class Request { Run, Help, Version, Wrong };
  Request What = Request::Run;
  std::optional<std::string> Display;  // -display NAME, --display NAME, --display=NAME
  std::optional<int> Scale;            // --scale N, --scale=N: the factor the program is drawn at
  std::string Fault;                   // for Wrong: what was wrong, for the error line
};

// The options after the program name. The X convention -display is taken with one dash or two.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The --help text: usage, options, the settings file and when it is saved.
std::string UsageText(const shell::ProgramTable& table, const std::string& settingsFile);
std::string VersionText(const shell::ProgramTable& table);

// Handles the requests that end before the clock starts, printing to stdout (help, version) or
// stderr (usage after a wrong option); the exit status, or nothing when the clock is to run.
// A display given on the command line becomes $DISPLAY, so helpers started later use it too.
std::optional<int> HandleCommandLine(const shell::ProgramTable& table, const CommandLine& line,
                                     const std::string& settingsFile);

}  // namespace programs
