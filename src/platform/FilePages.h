#pragma once
#include <string_view>

namespace platform {

// A mapped file whose pages the dialogs' text brought in: a font file or a fontconfig cache.
bool IsFontFile(std::string_view path);

// Drops this process's hold on the resident pages of the font files and font caches it maps
// read-only. They stay in the page cache, shared with the system, and come back on the next read:
// nothing is lost, as nothing in them was written. Returns how many mappings it went through.
long GiveBackFontPages();

}  // namespace platform
