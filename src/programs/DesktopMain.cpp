#include "programs/DesktopMain.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>

#include "core/Clock.h"
#include "core/FileStore.h"
#include "platform/x11/X11WindowSystem.h"
#include "programs/CommandLine.h"
#include "programs/Program.h"

namespace programs {

int DesktopMain(const shell::ProgramTable& table, int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  core::FileStore store;
  if (auto status = HandleCommandLine(table, {argv + 1, argv + argc}, store.PathFor(table.Key))) return *status;
  core::SystemClock clock;
  std::unique_ptr<platform::WindowSystem> system;
  try {
    system = platform::CreateX11WindowSystem(table.Name, table.Title, clock);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", table.Name, error.what());
    return 1;
  }
  Program program(table, *system, store);
  system->OnSessionEnd = [&] { system->Quit(); };
  // The display is gone: save what the windows held and end at once.
  system->OnConnectionLost = [&] { _exit(program.Finish()); };
  program.Start();
  system->Run();
  return program.Finish();
}

}  // namespace programs
