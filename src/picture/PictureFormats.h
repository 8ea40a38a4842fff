#pragma once
// The picture formats: the one table that the loader chooses its decoder from, and that the
// picture browser's file list, the file open dialog's filter and the help pages offer from.
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class PictureFormat { Bmp, Png, Jpeg };

struct PictureFormatRow {
  PictureFormat Format;
  const char* Extension;  // without the dot, compared without regard to case
  // Listed by the browser and the file dialog and named by the help; the others are loaded
  // when their name is typed.
  bool Offered;
};

inline constexpr PictureFormatRow PictureFormats[] = {
    {PictureFormat::Bmp, "bmp", true},
    {PictureFormat::Png, "png", false},
    {PictureFormat::Jpeg, "jpg", false},
    {PictureFormat::Jpeg, "jpeg", false},
};

// The filter text of the offered formats in the file dialog.
inline constexpr const char* OfferedPicturesName = "256 color bitmap";

// The row of a file name's extension; null when it has none that the table knows.
const PictureFormatRow* PictureFormatOf(std::string_view path);
// The name ends in "." and the extension of an offered format, after at least one character.
bool IsOfferedPictureName(std::string_view name);
// "*.bmp": the offered formats' patterns, separated by ';'.
std::string OfferedPicturePattern();
// The extension a name typed without one gets: the first offered format's.
std::string DefaultPictureExtension();

}  // namespace platform
