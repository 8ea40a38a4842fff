// Mount points as drives, path joining and the default extension of the file open dialog.
#include <gtest/gtest.h>

#include "dialogs/BitmapFile.h"
#include "dialogs/Drives.h"
#include "dialogs/PathText.h"

namespace {

TEST(Drives, RootFirstThenRealFileSystemsThenTheRest) {
  const std::string table =
      "sysfs /sys sysfs rw,nosuid 0 0\n"
      "proc /proc proc rw 0 0\n"
      "/dev/sda2 /home ext4 rw,relatime 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/me/USB\\040STICK vfat rw 0 0\n"
      "server:/export /mnt/nfs nfs4 rw 0 0\n"
      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "broken line\n";
  EXPECT_EQ(dialogs::MountPoints(table), (std::vector<std::string>{"/", "/home", "/media/me/USB STICK", "/mnt/nfs",
                                                                   "/sys", "/proc", "/run", "/snap/core/1"}));
  EXPECT_EQ(dialogs::MountPoints(""), (std::vector<std::string>{"/"}));
}

TEST(Drives, ThePathsDriveIsTheDeepestMountPointHoldingIt) {
  const std::vector<std::string> drives = {"/", "/home", "/home/me/usb"};
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usb/pics"), "/home/me/usb");
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usb"), "/home/me/usb");
  EXPECT_EQ(dialogs::DriveOf(drives, "/home/me/usbstick"), "/home");
  EXPECT_EQ(dialogs::DriveOf(drives, "/homework"), "/");
  EXPECT_EQ(dialogs::DriveOf(drives, "relative/path"), "");
  EXPECT_EQ(dialogs::DriveOf(drives, ""), "");
}

TEST(PathText, JoinsWithOneSlashAndNeverFromAnEmptyPart) {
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
  EXPECT_EQ(dialogs::NormalDirectory("/a/b/../c//"), "/a/c");
  EXPECT_EQ(dialogs::NormalDirectory("/"), "/");
  EXPECT_EQ(dialogs::NormalDirectory("//"), "/");
  EXPECT_EQ(dialogs::NormalDirectory("a/b"), "");
  EXPECT_EQ(dialogs::NormalDirectory("C:\\Pics"), "");
  EXPECT_EQ(dialogs::NormalDirectory(""), "");
}

TEST(BitmapFile, ANameWithoutExtensionGetsTheDefaultOne) {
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
