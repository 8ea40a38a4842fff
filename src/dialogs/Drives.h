#pragma once
#include <string>
#include <vector>

namespace dialogs {

// The drives of the picture browser are where a user keeps files: "/" first, then the home
// folder, then, in the order of the mount table, the file systems on devices (disks, removable
// media) and network shares, each once. Kernel and memory file systems (proc, sysfs, devpts,
// cgroup, tmpfs, ...), package images (squashfs) and whatever is mounted in the system's own
// folders (/proc, /sys, /dev, /run but /run/media) are left out. mountTable is the text of
// /proc/self/mounts; home is left out when it is not an absolute path.
std::vector<std::string> MountPoints(const std::string& mountTable, const std::string& home);

// The drives of the running system: its mount table and $HOME, folders only.
std::vector<std::string> SystemDrives();

// The drive that holds path: the longest drive that is path or one of its parents; empty when none.
std::string DriveOf(const std::vector<std::string>& drives, const std::string& path);

}  // namespace dialogs
