/*
 * Reads the program's arguments into a CommandLine and then acts on it. Parsing prints nothing and
 * changes nothing outside its result; a mistake is kept as a request of its own with its message.
 * HandleCommandLine then either prints a text and gives an exit status, or passes the chosen
 * display on through the environment and lets the program go on. It must therefore run before the
 * display is opened.
 */
#include "programs/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ScreenScale.h"

#ifndef LUMATICK_VERSION
// Used when the build defines no version. It must be a string literal, since VersionText joins it
// to its neighbours at compile time; "0" gives "Lumatick 0" for the BCD clock.
#define LUMATICK_VERSION "0"
#endif

namespace programs {

// Reads from left to right and stops at the first help, version or fault, so "--help --bogus"
// shows the help while "--bogus --help" is a fault. A repeated option takes its last value, and no
// arguments at all leave the request at Run.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "-h" || argument == "--help") {
      line.What = CommandLine::Request::Help;
      return line;
    }
    if (argument == "--version") {
      line.What = CommandLine::Request::Version;
      return line;
    }
    if (argument == "-display" || argument == "--display") {
      // The bounds test comes first, so the next argument is read only when there is one.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        line.What = CommandLine::Request::Wrong;
        line.Fault = "option '" + argument + "' needs a display name";
        return line;
      }
      // The step forward keeps the name from being read as an option. It is taken whatever it
      // looks like: "-display --help" asks for a display called "--help".
      line.Display = arguments[++i];
      continue;
    }
    static const std::string ScaleIs = "--scale=";
    // The prefix includes the equals sign, so "--scaled" does not match and ends as an unknown
    // option.
    if (argument == "--scale" || argument.starts_with(ScaleIs)) {
      const bool joined = argument != "--scale";
      if (!joined && i + 1 >= arguments.size()) {
        line.What = CommandLine::Request::Wrong;
        line.Fault = "option '--scale' needs a factor";
        return line;
      }
      // For "--scale=2" the text after the prefix is taken, for "--scale 2" the next argument,
      // which is used up here.
      const std::string value = joined ? argument.substr(ScaleIs.size()) : arguments[++i];
      line.Scale = platform::ScaleFromText(value);
      if (!line.Scale) {
        line.What = CommandLine::Request::Wrong;
        line.Fault = "the scale '" + value + "' is not a whole number from 1 to " + std::to_string(platform::MaxScale);
        return line;
      }
      continue;
    }
    static const std::string DisplayIs = "--display=";
    // A bare "--display=" fails the size test and falls through to the unknown option below,
    // unlike "--display" with an empty name, which has its own message.
    if (argument.starts_with(DisplayIs) && argument.size() > DisplayIs.size()) {
      line.Display = argument.substr(DisplayIs.size());
      continue;
    }
    line.What = CommandLine::Request::Wrong;
    // A lone "-" counts as an option; an empty argument does not begin with a dash and is reported
    // as unexpected.
    line.Fault = argument.starts_with("-") ? "unknown option '" + argument + "'"
                                           : "unexpected argument '" + argument + "'";
    return line;
  }
  return line;
}

// The scale range and the exit statuses are written out by hand here, so they have to follow
// platform::MaxScale and ExitStatus when those change.
std::string UsageText(const shell::ProgramTable& table, const std::string& settingsFile) {
  const std::string name = table.Name;
  return "Usage: " + name + " [OPTION]...\n"
         "A lamp clock for the X desktop. Drag it with the left mouse button; the right button\n"
         "opens its options.\n"
         "\n"
         "Options:\n"
         "  -display NAME, --display=NAME  use the X display NAME instead of $DISPLAY\n"
         "      --scale N                  draw the clock and its windows N times their size\n"
         "                                 (1 to 8); else GDK_SCALE, else Xft.dpi / 96,\n"
         "                                 rounded down\n"
         "  -h, --help                     show this help and exit\n"
         "      --version                  show the version and exit\n"
         "\n"
         "Settings file:\n"
         "  " + settingsFile + "\n"
         "  ($XDG_CONFIG_HOME, or ~/.config when it is unset). It is read at start-up and\n"
         "  written when the program ends: \"EXIT\" in the options, closing the clock, the end\n"
         "  of the session, SIGTERM, SIGINT or SIGHUP, or a lost display connection.\n"
         "\n"
         "Exit status:\n"
         "  0  the settings were saved\n"
         "  1  the settings could not be saved (the reason was shown, or written to standard\n"
         "     error when no box could show it), or the display could not be opened\n"
         "  2  a wrong option\n"
         "  3  the display connection was lost; the settings were saved\n"
         "\n"
         "See " + name + "(1).\n";
}

std::string VersionText(const shell::ProgramTable& table) {
  return std::string(table.Name) + " " LUMATICK_VERSION "\n";
}

std::optional<int> HandleCommandLine(const shell::ProgramTable& table, const CommandLine& line,
                                     const std::string& settingsFile) {
  switch (line.What) {
    case CommandLine::Request::Help:
      std::fputs(UsageText(table, settingsFile).c_str(), stdout);
      return 0;
    case CommandLine::Request::Version:
      std::fputs(VersionText(table).c_str(), stdout);
      return 0;
    case CommandLine::Request::Wrong:
      // The fault comes first and the usage after a blank line, all on standard error, so output
      // piped from the program stays empty.
      std::fprintf(stderr, "%s: %s\n\n%s", table.Name, line.Fault.c_str(), UsageText(table, settingsFile).c_str());
      return WrongUsage;
    case CommandLine::Request::Run: break;
  }
  // The 1 replaces a DISPLAY that is already set; without an option the user's own value stands.
  if (line.Display) setenv("DISPLAY", line.Display->c_str(), 1);
  return std::nullopt;
}

}  // namespace programs
