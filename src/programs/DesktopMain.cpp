#include "programs/DesktopMain.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>

#include "core/Clock.h"
#include "core/FileStore.h"
#include "platform/x11/X11WindowSystem.h"
#include "programs/CommandLine.h"
#include "programs/Program.h"

namespace programs {

int DesktopMain(const shell::ProgramTable& table, int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  core::FileStore store;
  const CommandLine line = ParseCommandLine({argv + 1, argv + argc});
  if (auto status = HandleCommandLine(table, line, store.PathFor(table.Key))) return *status;
  core::SystemClock clock;
  std::unique_ptr<platform::WindowSystem> system;
  try {
    system = platform::CreateX11WindowSystem(table.Name, table.Title, clock, line.Scale);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", table.Name, error.what());
    return NotSaved;
  }
  // The session's end and a lost display may come while the windows are still being created
  // (a box of the start-up is open).
  Program* running = nullptr;
  std::optional<int> ended;  // the status, once the save is done
  system->OnSessionEnd = [&] { system->Quit(); };
  // The display is gone: save what the windows held and end at once. A failed save, also one
  // whose box was open, keeps its status.
  // Before the program exists nothing can be saved: that is no success.
  system->OnConnectionLost = [&] {
    if (!ended) ended = running ? running->Finish() : NotSaved;
    system->ShowHeldMessages();  // to standard error: no display is left to show them
    _exit(*ended == Saved ? DisplayLost : *ended);
  };
  Program program(table, *system, store);
  running = &program;
  program.Start();
  system->Run();
  ended = program.Finish();
  return *ended;
}

}  // namespace programs
