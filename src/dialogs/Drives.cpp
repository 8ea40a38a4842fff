/*
 * Works out which folders count as drives and which of them holds a path. SystemDrives reads the
 * mount table and HOME, lets MountPoints filter the text, then drops what is not a folder.
 * MountPoints depends on its arguments alone, and DriveOf searches a list made this way.
 */
#include "dialogs/Drives.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace dialogs {

namespace {

// The mount table writes space, tab, newline and backslash as \ and three octal digits.
std::string Unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
        // after it is copied unchanged.
        text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

bool UserFileSystem(const std::string& source, const std::string& type) {
  static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "virtiofs",
                                                "fuse.sshfs", "zfs", "btrfs"};
  // These types count whatever their source, since a share such as "host:/export" does not begin
  // with "/dev/".
  if (network.count(type)) return true;
  return source.rfind("/dev/", 0) == 0 && type != "squashfs";
}

// The prefix must end at a slash or at the path's end, so "/devices" is not within "/dev". The
// folder "/" does not fit this test, which is why DriveOf handles it apart.
bool Within(const std::string& path, const std::string& folder) {
  return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The system's own folders: what is mounted there is the system's, not a user's.
bool SystemFolder(const std::string& target) {
  // Has to precede the loop, where "/run" would match too.
  if (Within(target, "/run/media")) return false;
  for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/snap"})
    if (Within(target, folder)) return true;
  return false;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::vector<std::string> MountPoints(const std::string& mountTable, const std::string& home) {
  std::vector<std::string> drives{"/"};
  std::set<std::string> seen{"/"};
  const std::string homeFolder = WithoutTrailingSlashes(home);
  // A home of "/" is already in seen and is not added again.
  if (!homeFolder.empty() && homeFolder.front() == '/' && seen.insert(homeFolder).second) drives.push_back(homeFolder);
  std::istringstream lines(mountTable);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, target, type;
    if (!(fields >> source >> target >> type)) continue;
    // Decoded only after the split, as a decoded space would cut the field short.
    target = Unescape(target);
    if (target.empty() || target.front() != '/' || SystemFolder(target)) continue;
    if (UserFileSystem(Unescape(source), type) && seen.insert(target).second) drives.push_back(target);
  }
  return drives;
}

std::vector<std::string> SystemDrives() {
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  if (in) text << in.rdbuf();
  const char* home = std::getenv("HOME");
  std::vector<std::string> drives = MountPoints(text.str(), home != nullptr ? home : "");
  // A container's files mounted one by one (/etc/hosts) are no drives.
  std::erase_if(drives, [](const std::string& drive) {
    std::error_code error;
    return !std::filesystem::is_directory(drive, error);
  });
  // Puts the root back if the folder check removed it.
  if (drives.empty() || drives.front() != "/") drives.insert(drives.begin(), "/");
  return drives;
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& path) {
  std::string best;
  for (const std::string& drive : drives) {
    const bool holds = drive == "/" ? !path.empty() && path.front() == '/' : Within(path, drive);
    if (holds && drive.size() > best.size()) best = drive;
  }
  return best;
}

}  // namespace dialogs
