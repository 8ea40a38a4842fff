/*
 * Lists the contents of folders and splits a path into its parents. Both listings go through
 * Entries, which filters by kind and sorts. A folder that cannot be opened gives an empty list
 * there, so CanOpenDirectory is what tells it from an empty one.
 */
#include "dialogs/DirectoryContents.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "dialogs/PathText.h"
#include "picture/PictureFormats.h"

namespace dialogs {

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string la = Lower(a), lb = Lower(b);
    // Names equal but for case fall back to byte order, so "Clock" comes before "clock" on every
    // run.
    return la != lb ? la < lb : a < b;
  });
}

enum class Entry { Directory, File };

// Entries of dir of one kind, following symbolic links; hidden names are left out.
std::vector<std::string> Entries(const std::string& dir, Entry kind) {
  std::vector<std::string> names;
  DIR* stream = opendir(dir.c_str());
  if (!stream) return names;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name.empty() || name.front() == '.') continue;
    if (kind == Entry::File && !platform::IsOfferedPictureName(name)) continue;
    struct stat status {};
    // A link whose target is gone fails here and is left out.
    if (stat(JoinPath(dir, name).c_str(), &status) != 0) continue;
    bool wanted = kind == Entry::Directory ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
    if (wanted) names.push_back(name);
  }
  closedir(stream);
  SortNames(names);
  return names;
}

}  // namespace

bool CanOpenDirectory(const std::string& dir) {
  if (dir.empty()) return false;
  DIR* stream = opendir(dir.c_str());
  if (!stream) return false;
  closedir(stream);
  return true;
}

std::vector<std::string> Subdirectories(const std::string& dir) { return Entries(dir, Entry::Directory); }

std::vector<std::string> BitmapFiles(const std::string& dir) { return Entries(dir, Entry::File); }

std::vector<std::string> PathAndParents(const std::string& dir) {
  std::vector<std::string> paths;
  if (dir.empty() || dir.front() != '/') return paths;
  paths.push_back("/");
  // Searching from 1 passes the root's slash. "/a/b" yields "/a" at slash 2, then the whole path
  // when no slash is left; "/" alone is not added twice.
  for (std::size_t slash = dir.find('/', 1); ; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (part.size() > 1) paths.push_back(part);
    if (slash == std::string::npos) break;
  }
  return paths;
}

}  // namespace dialogs
