// The settings read and the shutdown write of Lumatick on a hand-made file just under the size
// limit: 4.19 million comment lines, or with "values" a million values of another key, and the
// program's values at the end.
//   store-bench [LINES [values]]     prints the time of each and the peak resident memory
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/FileStore.h"
#include "core/SettingsTable.h"
#include "programs/Tables.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const bool values = argc > 2 && std::string(argv[2]) == "values";
  const long lines = argc > 1 ? std::atol(argv[1]) : 4190000;
  const shell::ProgramTable& table = programs::LumatickTable;
  std::string home = (std::filesystem::temp_directory_path() / "lumatick-store-bench-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return 1;
  core::FileStore store(home);
  const std::string file = store.PathFor(table.Key);
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\n\n";
    if (values) {
      out << "[HKEY_CURRENT_USER\\Software\\Other]\n";
      for (long i = 0; i < lines; ++i) out << "\"" << i % 10 << "\"=\"\"\n";
    } else {
      for (long i = 0; i < lines; ++i) out << ";\n";
    }
    out << "[HKEY_CURRENT_USER\\" << table.Key << "]\n";
    out << "\"LEDSize\"=\"20\"\n";
  }
  const auto size = std::filesystem::file_size(file);

  core::Settings settings;
  const auto read = std::chrono::steady_clock::now();
  const auto messages = core::ReadSettings(store, table.Key, table.Reads, settings);
  const auto readDone = std::chrono::steady_clock::now();
  core::WriteSettings(store, table.Key, table.Writes, settings);
  const auto written = std::chrono::steady_clock::now();

  std::printf("file: %ld %s lines, %ju bytes; LEDSize read as %d, %zu messages\n", lines, values ? "value" : "comment",
              static_cast<std::uintmax_t>(size), settings.LEDSize, messages.size());
  std::printf("read of every setting: %.1f ms\nshutdown write: %.1f ms\npeak resident memory: %.1f MB\n",
              Milliseconds(readDone - read), Milliseconds(written - readDone), static_cast<double>(PeakKilobytes()) / 1024.0);
  std::filesystem::remove_all(home);
  return settings.LEDSize == 20 ? 0 : 1;
}
