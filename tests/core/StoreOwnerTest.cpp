// Who may use the settings file after a write, and where a link in its place leads the write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/FileStore.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

// Needs to differ from root for the owner checks to tell anything. chown takes a bare number, so
// no account has to exist for it.
constexpr uid_t OtherUser = 65534;  // nobody

// Uses lstat, so a link is described itself and not what it leads to; the link test relies on
// that. On failure the test is marked failed and a zeroed struct is returned, since ASSERT can't
// be used in a function that returns a value.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

const std::string Settings = std::string("REGEDIT4\n\n") + Section + "\n\"Top\"=\"1\"\n";

// Without root, just the modes and the contents are checked, because an ordinary user can't give
// files away. With root, the home is handed to another user first, and the write must not leave
// root's files in it.
TEST(StoreOwner, AWriteKeepsTheModeOwnerAndGroupOfTheFileItReplaces) {
  const TempHome home;
  WriteBytes(home.File(), Settings);
  ASSERT_EQ(chmod(home.File().c_str(), 0644), 0);
  const bool root = geteuid() == 0;
  // As under sudo: the user's folder and file, written by root.
  if (root) {
    for (const std::string& path : {home.Path(), home.Folder(), home.File()}) {
      ASSERT_EQ(chown(path.c_str(), OtherUser, OtherUser), 0) << path;
    }
  }
  // No lock file exists before this write, so the owner checked for it below is the one the write
  // gave it.
  FileStore(home.Path()).WriteSetting(Key, "Top", "2");
  const struct stat file = StatOf(home.File());
  // The mask drops the file type and keeps the permission bits. 0644 differs from the 0600 a new
  // file gets, so a write that made the file anew without copying the mode would show.
  EXPECT_EQ(file.st_mode & 07777, 0644u);
  const struct stat lock = StatOf(home.File() + ".lock");
  if (root) {
    EXPECT_EQ(file.st_uid, OtherUser);
    EXPECT_EQ(file.st_gid, OtherUser);
    EXPECT_EQ(lock.st_uid, OtherUser) << "the user must still be able to lock it";
  }
  EXPECT_EQ(ReadBytes(home.File()), std::string("REGEDIT4\n\n") + Section + "\n\"Top\"=\"2\"\n");

  // A file made anew under the user's folder is the user's, and private.
  std::filesystem::remove(home.File());
  FileStore(home.Path()).WriteSetting(Key, "Top", "3");
  const struct stat fresh = StatOf(home.File());
  // With the old file gone there is no mode to keep, so the 0644 from before must not come back.
  // The owner now has to come from the folder.
  EXPECT_EQ(fresh.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(fresh.st_uid, OtherUser);
  }
}

TEST(StoreOwner, FoldersRootCreatesBelongToTheFolderTheyAreIn) {
  if (geteuid() != 0) GTEST_SKIP() << "only root creates folders for another user";
  const TempHome home;
  // Just the home itself is handed over. The folders, the file and its lock are all made by the
  // write below, and each has to take its owner from the folder above it.
  ASSERT_EQ(chown(home.Path().c_str(), OtherUser, OtherUser), 0);
  const std::string configHome = home.Path() + "/.config";
  FileStore(configHome).WriteSetting(Key, "Top", "1");
  for (const std::string& path : {configHome, configHome + "/Kestrune", configHome + "/Kestrune/Lumatick.reg",
                                  configHome + "/Kestrune/Lumatick.reg.lock"}) {
    EXPECT_EQ(StatOf(path).st_uid, OtherUser) << path;
  }
}

// What a link in place of the settings file leads to, and whether a write may go through it.
struct LinkCase {
  const char* Label;
  const char* Target;  // relative to the test's folder
  std::string TargetBytes;  // empty: nothing there; "/": a folder
  bool WrittenThrough;
};

class StoreLink : public testing::TestWithParam<LinkCase> {};

// Puts a link where the settings file belongs and writes through the store. Either the target is
// updated and keeps its mode, or the write throws and the target stays as it was. In both cases
// the link remains and nothing is added beside the target.
TEST_P(StoreLink, IsWrittenThroughOnlyToASettingsFile) {
  const LinkCase& link = GetParam();
  const TempHome home;
  std::filesystem::create_directories(home.Folder());
  const std::string target = home.Path() + "/" + link.Target;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  if (link.TargetBytes == "/") {
    std::filesystem::create_directories(target);
  } else if (!link.TargetBytes.empty()) {
    WriteBytes(target, link.TargetBytes);
    // 0640 is neither the 0600 of a new file nor a usual default, so finding it after the write
    // means the mode was kept.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  }
  ASSERT_EQ(symlink(target.c_str(), home.File().c_str()), 0);
  // Taken before the write and compared at the end. A dangling target's folder exists too, so a
  // file made there would be noticed.
  const std::set<std::string> targetFolderBefore = FolderNames(std::filesystem::path(target).parent_path());

  FileStore store(home.Path());
  // Stays empty when nothing is thrown, which is how the written-through case tells success.
  std::string message;
  try {
    store.WriteSettings(Key, {{"Top", "2"}, {"Hide", "true"}});
  } catch (const StoreError& error) {
    message = error.what();
  }
  EXPECT_TRUE(S_ISLNK(StatOf(home.File()).st_mode)) << "the link stays a link";
  if (link.WrittenThrough) {
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(target), std::string("REGEDIT4\n\n") + Section + "\n\"Top\"=\"2\"\n\"Hide\"=\"true\"\n");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
    EXPECT_EQ(store.ReadSetting(Key, "Hide", ""), "true");
  } else {
    // The message has to name the link's own path, the one the user knows as the settings file.
    EXPECT_NE(message.find(home.File() + " is a link"), std::string::npos) << message;
    EXPECT_NE(message.find("left as they are"), std::string::npos) << message;
    if (link.TargetBytes.empty()) {
      EXPECT_FALSE(std::filesystem::exists(target));
    } else if (link.TargetBytes != "/") {
      EXPECT_EQ(ReadBytes(target), link.TargetBytes);
    }
  }
  EXPECT_EQ(FolderNames(std::filesystem::path(target).parent_path()), targetFolderBefore) << "no file left beside it";
}

// ToAnEmptyFile holds a line break, because empty TargetBytes already mean that nothing is there.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreLink,
    testing::Values(LinkCase{"ToASettingsFile", "dotfiles/Lumatick.reg", Settings, true},
                    LinkCase{"ToAPasswordFile", "etc/passwd", "root:x:0:0:root:/root:/bin/bash\n", false},
                    LinkCase{"ToAnEmptyFile", "etc/empty", "\n", false},
                    LinkCase{"ToAFolder", "etc/folder", "/", false},
                    LinkCase{"Dangling", "nowhere/Lumatick.reg", "", false}),
    [](const auto& test) { return std::string(test.param.Label); });

TEST(StoreLinkRead, ALinkToASettingsFileIsReadThroughAndAnyOtherIsNotReplaced) {
  const TempHome home;
  std::filesystem::create_directories(home.Folder());
  WriteBytes(home.Path() + "/real.reg", Settings);
  // A relative target is resolved from the link's folder, not from the working folder, so this
  // leads to real.reg in the home.
  ASSERT_EQ(symlink("../real.reg", home.File().c_str()), 0);
  FileStore store(home.Path());
  EXPECT_EQ(store.ReadSetting(Key, "Top", ""), "1");
  store.WriteSetting(Key, "Top", "5");
  // Read by the target's own path: had the write replaced the link with a file, Top would still be
  // 1 here.
  EXPECT_EQ(ReadBytes(home.Path() + "/real.reg"), std::string("REGEDIT4\n\n") + Section + "\n\"Top\"=\"5\"\n");
}

}  // namespace
}  // namespace core
