#pragma once
#include <string_view>
#include <vector>

namespace platform {

// A mapped file whose pages the dialogs' text brought in: a font file or a fontconfig cache.
bool IsFontFile(std::string_view path);

// Drops this process's hold on the resident pages of the font files and font caches it maps
// read-only. They stay in the page cache, shared with the system, and come back on the next read:
// nothing is lost, as nothing in them was written. Returns how many mappings it went through.
long GiveBackFontPages();

// The pages of the files this process maps read-only that are resident at one time (the
// program's and its libraries' code and constants, font files): those resident later but not
// then, which what ran since brought in, can be given back the same way.
class ResidentFilePages {
 public:
  static ResidentFilePages Now();
  // Drops the pages resident now that were not at Now(); returns how many.
  long GiveBackTheRest() const;

 private:
  std::vector<unsigned long> pages_;  // addresses, sorted
};

}  // namespace platform
