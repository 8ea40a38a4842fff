/*
 * Handles '/'-separated paths as plain text: nothing here asks the disk, so a result may name
 * nothing that exists.
 */
#include "dialogs/PathText.h"

#include <filesystem>

namespace dialogs {

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || name.empty()) return {};
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string NormalDirectory(const std::string& path) {
  if (path.empty() || path.front() != '/') return {};
  // Turns "/a/b/../" into "/a/"; the loop then strips the slash but spares the root.
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string FileNamePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace dialogs
