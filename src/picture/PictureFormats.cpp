/*
 * Answers questions about file names from the PictureFormats table, whose row order matters: it
 * sets the order of the pattern and which offered extension is the default. Loading looks through
 * every row, while the other functions consider offered rows alone, so "a.png" has a format but is
 * not an offered name.
 */
#include "picture/PictureFormats.h"

#include <strings.h>

namespace platform {

namespace {

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

const PictureFormatRow* PictureFormatOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: in "/a.b/c" the dot is at 2 and the slash
  // at 4, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return nullptr;
  const std::string_view extension = path.substr(dot + 1);
  for (const PictureFormatRow& row : PictureFormats)
    if (SameText(extension, row.Extension)) return &row;
  return nullptr;
}

bool IsOfferedPictureName(std::string_view name) {
  for (const PictureFormatRow& row : PictureFormats) {
    const std::string_view extension = row.Extension;
    // The bare name ".bmp" has 4 characters, not more than 3 + 1, and is passed over; the check
    // also keeps the subtraction below from wrapping.
    if (!row.Offered || name.size() <= extension.size() + 1) continue;
    const std::string_view end = name.substr(name.size() - extension.size() - 1);
    if (end.front() == '.' && SameText(end.substr(1), extension)) return true;
  }
  return false;
}

std::string OfferedPicturePattern() {
  std::string pattern;
  for (const PictureFormatRow& row : PictureFormats)
    if (row.Offered) pattern += (pattern.empty() ? "*." : ";*.") + std::string(row.Extension);
  return pattern;
}

std::string DefaultPictureExtension() {
  for (const PictureFormatRow& row : PictureFormats)
    if (row.Offered) return row.Extension;
  return {};
}

}  // namespace platform
