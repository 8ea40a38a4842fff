#pragma once
#include <atomic>
#include <string>

#include "picture/Bitmap.h"

namespace platform {

enum class PictureLoad { Ok, InvalidGraphic, CannotOpen };

// How much of a picture is kept: its top-left part up to this size.
struct PictureArea {
  int Width = Bitmap::MaxSide;
  int Height = Bitmap::MaxSide;
  friend bool operator==(const PictureArea&, const PictureArea&) = default;
};

// Set from another thread to end a decode early; the load then fails and out is untouched.
using StopFlag = std::atomic<bool>;

// Loads a picture file with the decoder chosen by the file-name extension (PictureFormats),
// never by sniffing. Images over 8192 x 8192 are refused from their header before decoding; of
// larger pictures than keep only the top-left part is decoded into memory. A picture is decoded
// right or refused as InvalidGraphic. On failure out is left as it was; on success whole (when
// given) is the picture's own size.
PictureLoad LoadPicture(const std::string& path, Bitmap& out, PictureArea keep = {}, const StopFlag* stop = nullptr,
                        PictureArea* whole = nullptr);

inline constexpr const char* InvalidGraphicMessage = "Invalid graphic name.";
inline constexpr const char* CannotOpenMessage = "Could not open the graphic file requested.";

}  // namespace platform
