#pragma once
#include <string>
#include <vector>

namespace dialogs {

// Whether dir is a directory whose entries can be read.
bool CanOpenDirectory(const std::string& dir);

// The visible subdirectories of dir, as names, sorted without regard to case.
std::vector<std::string> Subdirectories(const std::string& dir);

// The visible files of dir whose names end in an offered picture extension in any case, sorted without regard to case.
std::vector<std::string> BitmapFiles(const std::string& dir);

// dir and each of its parents up to "/", root first (dir is a normal absolute path).
std::vector<std::string> PathAndParents(const std::string& dir);

}  // namespace dialogs
