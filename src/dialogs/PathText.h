#pragma once
#include <string>

namespace dialogs {

// dir and name joined with one '/'. Empty when either is empty, so that a missing part never
// yields a path that names something else.
std::string JoinPath(const std::string& dir, const std::string& name);

// An absolute directory path without "." and ".." parts, repeated '/' or a trailing '/'
// (except the root). Empty when path is not absolute.
std::string NormalDirectory(const std::string& path);

// The last part of a path (after its last '/').
std::string FileNamePart(const std::string& path);

}  // namespace dialogs
