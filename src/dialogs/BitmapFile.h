#pragma once
#include <optional>
#include <string>

#include "picture/PictureFormats.h"
#include "platform/WindowSystem.h"

namespace dialogs {

// The file open dialog of the strip clock's "Browse".
inline const platform::FileDialogSpec BitmapFileDialog{platform::OfferedPicturesName, platform::OfferedPicturePattern(),
                                                      platform::DefaultPictureExtension()};

// path with "." and extension added when its file name has no extension of its own.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// Runs the modal file open dialog. The confirmed name as a full path with the default
// extension; nothing when cancelled or when no file name was given.
std::optional<std::string> ChooseBitmapFile(platform::WindowSystem& system);

}  // namespace dialogs
