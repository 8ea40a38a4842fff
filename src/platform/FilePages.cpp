#include "platform/FilePages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/mman.h>

#include "core/Ascii.h"

namespace platform {

bool IsFontFile(std::string_view path) {
  // fontconfig's caches are named <hash>-<arch>.cache-<version>.
  if (path.find("fontconfig/") != std::string_view::npos && path.find(".cache-") != std::string_view::npos)
    return true;
  const std::string lower = core::LoweredAscii(path.substr(path.find_last_of('/') + 1));
  for (std::string_view end : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".pcf", ".pcf.gz", ".woff", ".woff2"})
    if (lower.ends_with(end)) return true;
  return false;
}

long GiveBackFontPages() {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return 0;
  long given = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long start = 0, end = 0;
    char permissions[8] = {};
    int pathAt = 0;
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &start, &end, permissions, &pathAt) < 3 || pathAt == 0)
      continue;
    std::string_view path(line + pathAt);
    while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
    // Only what was never written: a writable private page may hold the only copy of its data.
    if (path.empty() || path.front() != '/' || permissions[1] == 'w' || !IsFontFile(path)) continue;
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0)
      ++given;
  }
  std::fclose(maps);
  return given;
}

}  // namespace platform
