#pragma once
#include <string>

#include "platform/Bitmap.h"

namespace platform {

enum class PictureLoad { Ok, InvalidGraphic, CannotOpen };

// Loads a picture file with the decoder chosen by the file-name extension (bmp, png, jpg/jpeg),
// never by sniffing. Images over 8192 x 8192 are refused from their header before decoding.
// On failure out is left as it was.
PictureLoad LoadPicture(const std::string& path, Bitmap& out);

inline constexpr const char* InvalidGraphicMessage = "Invalid graphic name.";
inline constexpr const char* CannotOpenMessage = "Could not open the graphic file requested.";

}  // namespace platform
