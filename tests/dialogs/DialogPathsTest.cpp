// Mount points as drives, path joining and the default extension of the file open dialog.
#include <gtest/gtest.h>

#include "dialogs/BitmapFile.h"
#include "dialogs/Drives.h"
#include "dialogs/PathText.h"

namespace {

// Lines of the mount tables of a desktop, a laptop with removable media and a container, and
// whether each is a drive of the picture browser.
TEST(Drives, OnlyThePlacesAUserKeepsFilesOnAreDrives) {
  // Neither the device nor the file system alone settles the outcome. A /dev source is dropped
  // when it holds squashfs, or when it is mounted at /run/lock, yet /run/media is kept. Network
  // shares and zfs count although their source is no /dev path.
  struct Case {
    // A mount table writes a space inside a path as the octal escape \040, which must come back as
    // a real space in the drive's name.
    const char* Line;
    const char* Drive;  // nullptr: left out
  } cases[] = {
      {"/dev/sda2 /home ext4 rw,relatime 0 0", "/home"},
      {"/dev/sdb1 /media/me/USB\\040STICK vfat rw,nosuid,nodev 0 0", "/media/me/USB STICK"},
      {"/dev/sdc1 /run/media/me/CAMERA exfat rw,nosuid 0 0", "/run/media/me/CAMERA"},
      {"/dev/sr0 /media/cdrom0 iso9660 ro 0 0", "/media/cdrom0"},
      {"/dev/sdd1 /media/me/PHONE fuseblk rw,nosuid 0 0", "/media/me/PHONE"},
      {"/dev/mapper/vg-data /srv/data xfs rw 0 0", "/srv/data"},
      {"/dev/nvme0n1p1 /boot/efi vfat rw 0 0", "/boot/efi"},
      {"server:/export /mnt/nfs nfs4 rw 0 0", "/mnt/nfs"},
      {"//nas/photos /mnt/photos cifs rw 0 0", "/mnt/photos"},
      {"me@host:/pics /home/me/remote fuse.sshfs rw 0 0", "/home/me/remote"},
      {"tank/pictures /tank/pictures zfs rw 0 0", "/tank/pictures"},
      {"sysfs /sys sysfs rw,nosuid 0 0", nullptr},
      {"proc /proc proc rw 0 0", nullptr},
      {"systemd-1 /proc/sys/fs/binfmt_misc autofs rw 0 0", nullptr},
      {"udev /dev devtmpfs rw 0 0", nullptr},
      {"devpts /dev/pts devpts rw 0 0", nullptr},
      {"tmpfs /dev/shm tmpfs rw 0 0", nullptr},
      {"mqueue /dev/mqueue mqueue rw 0 0", nullptr},
      {"hugetlbfs /dev/hugepages hugetlbfs rw 0 0", nullptr},
      {"tmpfs /run tmpfs rw 0 0", nullptr},
      {"tmpfs /run/user/1000 tmpfs rw 0 0", nullptr},
      {"tmpfs /tmp tmpfs rw 0 0", nullptr},
      {"cgroup2 /sys/fs/cgroup cgroup2 rw 0 0", nullptr},
      {"cgroup /sys/fs/cgroup/cpu,cpuacct cgroup rw 0 0", nullptr},
      {"pstore /sys/fs/pstore pstore rw 0 0", nullptr},
      {"securityfs /sys/kernel/security securityfs rw 0 0", nullptr},
      {"debugfs /sys/kernel/debug debugfs rw 0 0", nullptr},
      {"fusectl /sys/fs/fuse/connections fusectl rw 0 0", nullptr},
      {"gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0", nullptr},
      {"/dev/loop3 /snap/core/1 squashfs ro 0 0", nullptr},
      {"/dev/loop4 /opt/image squashfs ro 0 0", nullptr},
      {"/dev/sda1 /run/lock ext4 rw 0 0", nullptr},
      {"overlay / overlay rw 0 0", nullptr},  // "/" is there anyway, first
      {"nsfs /run/netns/a nsfs rw 0 0", nullptr},
      {"broken line", nullptr},
  };
  for (const Case& c : cases) {
    // "/" is expected even when the line is left out, and the empty home folder passed below adds
    // no entry.
    const std::vector<std::string> expected =
        c.Drive != nullptr ? std::vector<std::string>{"/", c.Drive} : std::vector<std::string>{"/"};
    EXPECT_EQ(dialogs::MountPoints(std::string(c.Line) + "\n", ""), expected) << c.Line;
  }
}

TEST(Drives, RootFirstThenTheHomeFolderThenTheMountTableInItsOrderEachOnce) {
  const std::string table =
      "proc /proc proc rw 0 0\n"
      "/dev/sdb1 /media/me/USB vfat rw 0 0\n"
      "/dev/sda2 /home ext4 rw,relatime 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda3 /home/me ext4 rw 0 0\n";
  // The home folder loses its trailing slash and takes second place, so its own line at the end of
  // the table adds nothing. /home is listed twice in the table and keeps its first position.
  EXPECT_EQ(dialogs::MountPoints(table, "/home/me/"),
            (std::vector<std::string>{"/", "/home/me", "/media/me/USB", "/home"}));
  // A relative home folder is ignored, so /home/me now comes in only through its mount line, in
  // last place.
  EXPECT_EQ(dialogs::MountPoints(table, "relative"), (std::vector<std::string>{"/", "/media/me/USB", "/home", "/home/me"}));
  // A home folder of "/" is the root already listed and is not repeated.
  EXPECT_EQ(dialogs::MountPoints("", "/"), (std::vector<std::string>{"/"}));
  EXPECT_EQ(dialogs::MountPoints("", ""), (std::vector<std::string>{"/"}));
}

TEST(Drives, ThePathsDriveIsTheDeepestMountPointHoldingIt) {
  const std::vector<std::string> drives = {"/", "/home", "/home/me/usb"};
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usb/pics"), "/home/me/usb");
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usb"), "/home/me/usb");
  // Comparing plain prefixes would choose /home/me/usb here. A mount point holds a path only if
  // the path is equal to it or goes on with a slash, and the same rule keeps /homework out of
  // /home.
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usbstick"), "/home");
  EXPECT_EQ(dialogs::DriveOf(drives, "/homework"), "/");
  // A path without a leading slash lies under no mount point, not even "/", and gives an empty
  // string.
  EXPECT_EQ(dialogs::DriveOf(drives, "relative/path"), "");
  EXPECT_EQ(dialogs::DriveOf(drives, ""), "");
}

TEST(PathText, JoinsWithOneSlashAndNeverFromAnEmptyPart) {
  // An empty folder gives an empty result, not "/a.bmp" in the root or a bare relative name. An
  // empty name gives an empty result too, so a folder is not taken for a file.
  struct Case {
    const char* Dir;
    const char* Name;
    const char* Joined;
  } cases[] = {
      {"/", "a.bmp", "/a.bmp"},   {"/pics", "a.bmp", "/pics/a.bmp"}, {"/pics/", "a.bmp", "/pics/a.bmp"},
      {"", "a.bmp", ""},          {"/pics", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dialogs::JoinPath(c.Dir, c.Name), c.Joined) << c.Dir << " + " << c.Name;
}

TEST(PathText, DirectoriesAreAbsoluteAndNormal) {
  // "b/.." cancels out and the trailing slashes go, which leaves /a/c. The root is the one result
  // that keeps its slash.
  EXPECT_EQ(dialogs::NormalDirectory("/a/b/../c//"), "/a/c");
  EXPECT_EQ(dialogs::NormalDirectory("/"), "/");
  EXPECT_EQ(dialogs::NormalDirectory("//"), "/");
  // Relative input is not completed from the current directory; an empty string marks it as
  // unusable. "C:\Pics" falls under the same rule, as it does not start with a slash.
  EXPECT_EQ(dialogs::NormalDirectory("a/b"), "");
  EXPECT_EQ(dialogs::NormalDirectory("C:\\Pics"), "");
  EXPECT_EQ(dialogs::NormalDirectory(""), "");
}

TEST(BitmapFile, ANameWithoutExtensionGetsTheDefaultOne) {
  // Only the last part of the path is searched for a dot, so the one in "my.pics" does not count
  // and "clock" still gets ".bmp". A closing dot is completed without being doubled, and a leading
  // dot, as in ".hidden", starts no extension. An extension that is there stays as typed, whatever
  // its case, and "/p/" has no file name to extend.
  struct Case {
    const char* Typed;
    const char* Taken;
  } cases[] = {
      {"/p/clock", "/p/clock.bmp"},           {"/p/clock.BMP", "/p/clock.BMP"},
      {"/p/clock.png", "/p/clock.png"},       {"/p/my.pics/clock", "/p/my.pics/clock.bmp"},
      {"/p/clock.", "/p/clock.bmp"},          {"/p/.hidden", "/p/.hidden.bmp"},
      {"/p/", "/p/"},
  };
  for (const Case& c : cases) EXPECT_EQ(dialogs::WithDefaultExtension(c.Typed, "bmp"), c.Taken) << c.Typed;
}

}  // namespace
