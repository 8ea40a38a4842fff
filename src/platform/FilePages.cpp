/*
 * Releases memory by telling the kernel to drop pages of files this process maps but cannot write,
 * using madvise on ranges read from /proc/self/maps. One path picks whole mappings by file name.
 * The other works page by page through /proc/self/pagemap: Now() records the addresses present at
 * that moment, and GiveBackTheRest() later drops the file pages missing from that record, so the
 * snapshot has to be taken before the work whose pages are to go. If /proc cannot be read, nothing
 * is found and nothing is dropped.
 */
#include "platform/FilePages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/Ascii.h"

namespace platform {

namespace {

struct Mapping {
  unsigned long Start = 0, End = 0;
  char Permissions[8] = {};
  std::string Path;
};

// Parses a line of /proc/self/maps.
bool ReadMappingLine(const char* line, Mapping& mapping) {
  int pathAt = 0;
  // %n is not counted in the result, so 3 means both addresses and the permissions were read. The
  // blank before %n skips the padding, leaving pathAt on the path; for an anonymous mapping it
  // lands at the line's end and Path becomes empty.
  if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &mapping.Start, &mapping.End, mapping.Permissions, &pathAt) < 3 ||
      pathAt == 0)
    return false;
  std::string_view path(line + pathAt);
  while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.remove_suffix(1);
  mapping.Path = path;
  return true;
}

// Only what was never written: a writable private page may hold the only copy of its data.
bool ReadOnlyFile(const Mapping& mapping) {
  // Permissions reads like "r-xp", so index 1 is the write flag. The leading '/' leaves out names
  // such as [heap] and [stack].
  return !mapping.Path.empty() && mapping.Path.front() == '/' && mapping.Permissions[1] != 'w';
}

bool Drop(const Mapping& mapping) {
  return madvise(reinterpret_cast<void*>(mapping.Start), mapping.End - mapping.Start, MADV_DONTNEED) == 0;
}

}  // namespace

bool IsFontFile(std::string_view path) {
  // fontconfig's caches are named <hash>-<arch>.cache-<version>.
  if (path.find("fontconfig/") != std::string_view::npos && path.find(".cache-") != std::string_view::npos)
    return true;
  // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken as
  // the name.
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
  Mapping mapping;
  while (std::fgets(line, sizeof line, maps))
    if (ReadMappingLine(line, mapping) && ReadOnlyFile(mapping) && IsFontFile(mapping.Path) && Drop(mapping)) ++given;
  std::fclose(maps);
  return given;
}

namespace {

constexpr std::uint64_t PagePresent = 1ull << 63;  // pagemap: mapped in this process
constexpr std::uint64_t PageOfFile = 1ull << 61;   // pagemap: the file's own page, not a copy

// Calls found(page address, pagemap entry) for each page of the read-only file mappings.
template <typename Found>
void ForEachReadOnlyFilePage(Found&& found) {
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return;
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  const auto pageSize = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  char line[4096];
  Mapping mapping;
  std::vector<std::uint64_t> entries;
  while (pagemap >= 0 && std::fgets(line, sizeof line, maps)) {
    if (!ReadMappingLine(line, mapping) || !ReadOnlyFile(mapping)) continue;
    entries.resize((mapping.End - mapping.Start) / pageSize);
    const auto bytes = static_cast<ssize_t>(entries.size() * sizeof entries[0]);
    // Pagemap holds 8 bytes per page: with 4096-byte pages, 0x10000 to 0x13000 reads 24 bytes at
    // offset 128. A short read skips the mapping.
    if (pread(pagemap, entries.data(), static_cast<std::size_t>(bytes), static_cast<off_t>(mapping.Start / pageSize * 8)) != bytes)
      continue;
    for (std::size_t i = 0; i < entries.size(); ++i) found(mapping.Start + i * pageSize, entries[i]);
  }
  if (pagemap >= 0) close(pagemap);
  std::fclose(maps);
}

}  // namespace

ResidentFilePages ResidentFilePages::Now() {
  ResidentFilePages now;
  ForEachReadOnlyFilePage([&](unsigned long page, std::uint64_t entry) {
    if (entry & PagePresent) now.pages_.push_back(page);
  });
  // GiveBackTheRest's binary search relies on this order.
  std::sort(now.pages_.begin(), now.pages_.end());
  return now;
}

long ResidentFilePages::GiveBackTheRest() const {
  const auto pageSize = static_cast<unsigned long>(sysconf(_SC_PAGESIZE));
  std::vector<std::pair<unsigned long, unsigned long>> runs;  // [start, end) of pages to drop
  ForEachReadOnlyFilePage([&](unsigned long page, std::uint64_t entry) {
    // A copy of the page (written once, a relocation) would be lost: only the file's own pages.
    if ((entry & (PagePresent | PageOfFile)) != (PagePresent | PageOfFile)) return;
    if (std::binary_search(pages_.begin(), pages_.end(), page)) return;
    // Neighbouring pages share one madvise call: 0x1000, 0x2000 and 0x4000 become two runs and
    // count as 3 pages.
    if (!runs.empty() && runs.back().second == page)
      runs.back().second += pageSize;
    else
      runs.emplace_back(page, page + pageSize);
  });
  long given = 0;
  for (const auto& [start, end] : runs)
    if (madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED) == 0) given += static_cast<long>((end - start) / pageSize);
  return given;
}

}  // namespace platform
