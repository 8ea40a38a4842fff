#pragma once
#include <string>
#include <vector>

namespace dialogs {

// The drives of the picture browser are the mount points: "/" first, then the file systems on
// devices and network shares, then the rest, each once, in the order of the mount table.
// mountTable is the text of /proc/self/mounts.
std::vector<std::string> MountPoints(const std::string& mountTable);

// The mount points of the running system.
std::vector<std::string> SystemDrives();

// The drive that holds path: the longest drive that is path or one of its parents; empty when none.
std::string DriveOf(const std::vector<std::string>& drives, const std::string& path);

}  // namespace dialogs
