#include "dialogs/Drives.h"

#include <algorithm>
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
        text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    text += field[i];
  }
  return text;
}

bool RealFileSystem(const std::string& source, const std::string& type) {
  static const std::set<std::string> pseudoOnDevice = {"squashfs"};
  static const std::set<std::string> network = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "virtiofs",
                                                "fuse.sshfs", "zfs", "btrfs"};
  if (network.count(type)) return true;
  return !source.empty() && source.front() == '/' && !pseudoOnDevice.count(type);
}

}  // namespace

std::vector<std::string> MountPoints(const std::string& mountTable) {
  std::vector<std::string> real{"/"};
  std::vector<std::string> other;
  std::set<std::string> seen{"/"};
  std::istringstream lines(mountTable);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string source, target, type;
    if (!(fields >> source >> target >> type)) continue;
    target = Unescape(target);
    if (target.empty() || target.front() != '/' || !seen.insert(target).second) continue;
    (RealFileSystem(Unescape(source), type) ? real : other).push_back(target);
  }
  real.insert(real.end(), other.begin(), other.end());
  return real;
}

std::vector<std::string> SystemDrives() {
  std::ifstream in("/proc/self/mounts");
  std::stringstream text;
  if (in) text << in.rdbuf();
  return MountPoints(text.str());
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& path) {
  std::string best;
  for (const std::string& drive : drives) {
    bool holds = drive == "/" ? !path.empty() && path.front() == '/'
                              : path.compare(0, drive.size(), drive) == 0 &&
                                    (path.size() == drive.size() || path[drive.size()] == '/');
    if (holds && drive.size() > best.size()) best = drive;
  }
  return best;
}

}  // namespace dialogs
