/*
 * Checks where a registry-style key is stored and that unusable keys and value names are refused.
 * A key's first part is dropped and the rest becomes folders and a .reg file below the config
 * folder, which is either given to FileStore or worked out from the environment. The environment
 * tests change variables of the whole process, so a guard object puts them back when the test
 * ends. The other tests that write do so below a home of their own.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "core/FileStore.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

// Sets an environment variable for one test and puts the old value back.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv and unsetenv may make the pointer from getenv
    // invalid. old_ stays empty if the variable was unset, which the destructor needs to tell from
    // an empty value.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Just the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

struct ConfigCase {
  const char* Xdg;  // nullptr: unset
  const char* Expected;
};

class StorePlaceConfigHome : public testing::TestWithParam<ConfigCase> {};

TEST_P(StorePlaceConfigHome, FollowsTheXdgRule) {
  // Both guards need names: an unnamed one would put the old value back at the end of its own
  // line.
  const EnvironmentVariable home("HOME", "/home/ada");
  const EnvironmentVariable xdg("XDG_CONFIG_HOME", GetParam().Xdg);
  EXPECT_EQ(FileStore().PathFor("Software\\Kestrune\\Lumatick2"), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StorePlaceConfigHome,
                         testing::Values(ConfigCase{"/xdg/conf", "/xdg/conf/Kestrune/Lumatick2.reg"},
                                         ConfigCase{nullptr, "/home/ada/.config/Kestrune/Lumatick2.reg"},
                                         ConfigCase{"", "/home/ada/.config/Kestrune/Lumatick2.reg"},
                                         ConfigCase{"relative/conf", "/home/ada/.config/Kestrune/Lumatick2.reg"}));

TEST(StorePlace, EachKeyHasItsFile) {
  const FileStore store("/c");
  EXPECT_EQ(store.PathFor("Software\\Kestrune\\Lumatick"), "/c/Kestrune/Lumatick.reg");
  EXPECT_EQ(store.PathFor("Software\\Kestrune\\Lumatick3"), "/c/Kestrune/Lumatick3.reg");
}

class StorePlaceBadKey : public testing::TestWithParam<const char*> {};

TEST_P(StorePlaceBadKey, IsRefusedAndTouchesNothing) {
  const TempHome home;
  FileStore store(home.Path());
  const std::string key = GetParam();
  EXPECT_THROW(store.PathFor(key), StoreError);
  EXPECT_THROW(store.ReadSetting(key, "Top", "1"), StoreError);
  EXPECT_THROW(store.WriteSetting(key, "Top", "1"), StoreError);
  EXPECT_TRUE(FolderNames(home.Path()).empty());
}

// Empty parts, "." and "..", slashes, control characters and a key without a backslash are
// refused, as several of these could lead the path out of the config folder.
INSTANTIATE_TEST_SUITE_P(Cases, StorePlaceBadKey,
                         testing::Values("Lumatick", "", "\\", "Software\\Kestrune\\", "Software\\\\Lumatick",
                                         "\\Lumatick", "Software\\Kestrune\\..", "Software\\Kestrune\\.",
                                         "Software\\..\\Lumatick", "Software\\.\\Lumatick",
                                         "Software\\Kestrune\\a/b", "Software\\Kest/rune\\Lumatick",
                                         "Software\\Kestrune\\../../etc/passwd",
                                         "Software\\Kestrune\\Luma\ntick"));

TEST(StorePlace, WriteCreatesPrivateFolderAndFileAndLeavesOnlyTheLock) {
  const TempHome home;
  const std::string configHome = home.Path() + "/new/config";
  // A fixed mask makes the result independent of who runs the test: folders made with the usual
  // 0777 would come out as 0755 and fail. The mask belongs to the process, so it is put back right
  // after the write.
  const mode_t oldMask = umask(022);
  FileStore(configHome).WriteSetting(Key, "Top", "1");
  umask(oldMask);
  struct stat info {};
  for (const std::string& folder : {home.Path() + "/new", configHome, configHome + "/Kestrune"}) {
    ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
  }
  ASSERT_EQ(stat((configHome + "/Kestrune/Lumatick.reg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(FolderNames(configHome + "/Kestrune"), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
}

TEST(StorePlace, ValueNameWithAControlCharacterIsRefused) {
  const TempHome home;
  FileStore store(home.Path());
  // The file holds one value a line, and a raw line break in the name would split it. The refusal
  // must come before a file is made.
  EXPECT_THROW(store.WriteSetting(Key, "To\np", "1"), StoreError);
  EXPECT_FALSE(std::filesystem::exists(home.File()));
}

}  // namespace
}  // namespace core
