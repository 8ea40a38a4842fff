/*
 * Runs the file open dialog and turns its answer into a full path with an extension.
 */
#include "dialogs/BitmapFile.h"

#include <filesystem>
#include <system_error>

#include "dialogs/PathText.h"

namespace dialogs {

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  std::string name = FileNamePart(path);
  if (name.empty() || extension.empty()) return path;
  // A leading dot starts a hidden name, not an extension; a trailing dot is an empty one.
  std::size_t dot = name.rfind('.');
  // "a.b" is kept as it is, "photo." gets the extension without a second dot, and ".clock" counts
  // as having none.
  if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) return path;
  if (dot != std::string::npos && dot > 0 && dot + 1 == name.size()) return path + extension;
  return path + "." + extension;
}

std::optional<std::string> ChooseBitmapFile(platform::WindowSystem& system) {
  std::string chosen = system.ChooseFile(BitmapFileDialog);
  if (chosen.empty() || FileNamePart(chosen).empty()) return std::nullopt;
  if (chosen.front() != '/') {
    // With an error code, absolute() reports failure without throwing, and the caller gets the
    // same empty result as for a cancelled dialog.
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(chosen, error);
    if (error) return std::nullopt;
    chosen = absolute.lexically_normal().string();
  }
  return WithDefaultExtension(chosen, BitmapFileDialog.DefaultExtension);
}

}  // namespace dialogs
