// What lies in the store's folder under the three names a write uses (the settings file, its
// lock and its temporary file) cannot block or fool a write; and the size limit never refuses a
// file the store wrote itself.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/FileStore.h"
#include "core/StoreFiles.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

enum class Name { SettingsFile, Lock, Temporary };
enum class Thing { Fifo, Directory, DanglingLink, LinkToAFileElsewhere };

struct Occupied {
  const char* Label;
  Name Where;
  Thing What;
};

std::string PathOf(const TempHome& home, Name name) {
  switch (name) {
    case Name::SettingsFile: return home.File();
    case Name::Lock: return home.File() + ".lock";
    case Name::Temporary: return home.File() + ".tmp";
  }
  // Reached just for a value outside the enum. The switch has no default, so a compiler can warn
  // when a new Name lacks a case.
  return {};
}

// The path must be free: mkfifo, mkdir and symlink fail on a name that exists.
// LinkToAFileElsewhere also creates the link's target, whose text the test compares after the
// write.
void Make(const TempHome& home, const std::string& path, Thing thing) {
  switch (thing) {
    case Thing::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
    case Thing::Directory: ASSERT_EQ(mkdir(path.c_str(), 0700), 0); break;
    case Thing::DanglingLink: ASSERT_EQ(symlink((home.Path() + "/nowhere").c_str(), path.c_str()), 0); break;
    case Thing::LinkToAFileElsewhere:
      WriteBytes(home.Path() + "/elsewhere", "someone else's file");
      ASSERT_EQ(symlink((home.Path() + "/elsewhere").c_str(), path.c_str()), 0);
      break;
  }
}

bool StillThere(const std::string& path, Thing thing) {
  struct stat info {};
  // lstat describes the link itself; stat would follow it, fail on the dangling one and report the
  // other as a regular file.
  if (lstat(path.c_str(), &info) != 0) return false;
  switch (thing) {
    case Thing::Fifo: return S_ISFIFO(info.st_mode);
    case Thing::Directory: return S_ISDIR(info.st_mode);
    case Thing::DanglingLink:
    case Thing::LinkToAFileElsewhere: return S_ISLNK(info.st_mode);
  }
  return false;
}

class StoreFolderOccupied : public testing::TestWithParam<Occupied> {};

TEST_P(StoreFolderOccupied, TheWriteIsRefusedAtOnceNamingThatFileAndLeavesItAsItIs) {
  const Occupied& c = GetParam();
  const TempHome home;
  std::filesystem::create_directories(home.Folder());
  const std::string old = "REGEDIT4\n\n" + std::string(Section) + "\n\"Top\"=\"5\"\n";
  // When the lock or the temporary name is occupied, a readable settings file is in place, so the
  // refusal has to come from the occupied name, and old can be compared afterwards.
  if (c.Where != Name::SettingsFile) WriteBytes(home.File(), old);
  const std::string path = PathOf(home, c.Where);
  Make(home, path, c.What);

  FileStore store(home.Path());
  std::string message;
  const auto started = std::chrono::steady_clock::now();
  try {
    store.WriteSettings(Key, {{"Top", "7"}});
  } catch (const StoreError& error) {
    message = error.what();
  }
  // A FIFO opened for reading would wait for a writer for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  // The path has to appear whole, for the lock and the temporary file with .lock or .tmp, so
  // naming the settings file alone is not enough. Without an exception message stays empty and
  // this fails as well.
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_TRUE(StillThere(path, c.What));
  if (c.Where != Name::SettingsFile) {
    EXPECT_EQ(ReadBytes(home.File()), old);
  }
  // A write that followed the link would have changed the target while the link itself still
  // looked right.
  if (c.What == Thing::LinkToAFileElsewhere) {
    EXPECT_EQ(ReadBytes(home.Path() + "/elsewhere"), "someone else's file");
  }
}

// Each of the three names meets each of the four things, which makes twelve cases.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreFolderOccupied,
    testing::Values(Occupied{"FifoAsSettingsFile", Name::SettingsFile, Thing::Fifo},
                    Occupied{"DirectoryAsSettingsFile", Name::SettingsFile, Thing::Directory},
                    Occupied{"DanglingLinkAsSettingsFile", Name::SettingsFile, Thing::DanglingLink},
                    Occupied{"LinkToAnotherFileAsSettingsFile", Name::SettingsFile, Thing::LinkToAFileElsewhere},
                    Occupied{"FifoAsLock", Name::Lock, Thing::Fifo},
                    Occupied{"DirectoryAsLock", Name::Lock, Thing::Directory},
                    Occupied{"DanglingLinkAsLock", Name::Lock, Thing::DanglingLink},
                    Occupied{"LinkToAFileElsewhereAsLock", Name::Lock, Thing::LinkToAFileElsewhere},
                    Occupied{"FifoAsTemporary", Name::Temporary, Thing::Fifo},
                    Occupied{"DirectoryAsTemporary", Name::Temporary, Thing::Directory},
                    Occupied{"DanglingLinkAsTemporary", Name::Temporary, Thing::DanglingLink},
                    Occupied{"LinkToAFileElsewhereAsTemporary", Name::Temporary, Thing::LinkToAFileElsewhere}),
    [](const auto& test) { return std::string(test.param.Label); });

// Unlike the objects above, a regular file under the temporary name must not stop the write. The
// folder listing at the end shows that it is gone.
TEST(StoreFolder, ATemporaryFileAKilledWriterLeftIsClearedAndTheWriteGoesOn) {
  const TempHome home;
  WriteBytes(home.File() + ".tmp", "half a file");
  FileStore store(home.Path());
  store.WriteSettings(Key, {{"Top", "7"}});
  EXPECT_EQ(store.ReadSetting(Key, "Top", ""), "7");
  EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
}

// A Windows-1252 export of about 5 MB: the key of the program among many other keys whose texts
// hold letters that take two bytes in UTF-8.
std::string LargeAnsiExport(std::size_t otherKeys) {
  std::string text = "REGEDIT4\r\n\r\n";
  for (std::size_t i = 0; i < otherKeys; ++i) {
    text += "[HKEY_CURRENT_USER\\Software\\Other\\K" + std::to_string(i) + "]\r\n";
    // E4 is one byte in Windows-1252 and becomes C3 A4 in UTF-8, so each of these texts grows from
    // 1000 to 2000 bytes when it is written back.
    text += "\"V\"=\"" + std::string(1000, '\xE4') + "\"\r\n\r\n";
  }
  text += std::string(Section) + "\r\n\"Picture\"=\"C:\\\\J\xFCrgen.bmp\"\r\n\"Top\"=\"135\"\r\n";
  return text;
}

TEST(StoreSize, AFiveMegabyteWindows1252FileIsReadAgainAfterEveryWrite) {
  const TempHome home;
  const std::string ansi = LargeAnsiExport(5000);
  ASSERT_GT(ansi.size(), 5u * 1000 * 1000);
  WriteBytes(home.File(), ansi);
  FileStore store(home.Path());
  // The first round reads the Windows-1252 bytes, the second the UTF-8 file that the first one
  // wrote. Converting that file once more would garble the umlauts, which both the Picture check
  // and the search for last would catch.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const StoreValues values = store.ReadValues(Key);
    EXPECT_EQ(values.Text("Picture", ""), "C:\\J\xC3\xBCrgen.bmp");
    EXPECT_EQ(values.Text("Top", ""), start == 0 ? "135" : "136");
    store.WriteSettings(Key, {{"Top", "136"}, {"Picture", "C:\\J\xC3\xBCrgen.bmp"}});
    // Written back as UTF-8: about twice as large, and every other key still there.
    std::string last = "[HKEY_CURRENT_USER\\Software\\Other\\K4999]\r\n\"V\"=\"";
    for (int i = 0; i < 1000; ++i) last += "\xC3\xA4";
    EXPECT_NE(ReadBytes(home.File()).find(last + "\"\r\n"), std::string::npos);
    EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  }
  // The 5000 texts of 2000 bytes make 10,000,000 bytes, above 8 * 1024 * 1024 = 8,388,608.
  EXPECT_GT(ReadBytes(home.File()).size(), 8u * 1024 * 1024) << "larger than the limit of the raw bytes once was";
}

TEST(StoreSize, AWriteThatWouldPassTheLimitIsRefusedAndTheFileIsKeptAndStillRead) {
  const TempHome home;
  // Just under the largest text the store reads; adding a value passes it.
  const std::string head = "REGEDIT4\n\n" + std::string(Section) + "\n\"Top\"=\"135\"\n";
  const std::size_t limit = store_files::MaxTextSize;
  // The comment line takes 2 bytes for semicolon and space, limit - head.size() - 3 for the filler
  // and 1 for the newline, so the file has exactly limit bytes. A file of this size must still be
  // read: the limit is inclusive.
  const std::string file = head + "; " + std::string(limit - head.size() - 3, 'c') + "\n";
  ASSERT_EQ(file.size(), limit);
  WriteBytes(home.File(), file);
  FileStore store(home.Path());
  EXPECT_EQ(store.ReadSetting(Key, "Top", ""), "135");
  // Top keeps its length, so the new Picture line, 27 bytes with its newline, is what passes the
  // limit.
  EXPECT_THROW(store.WriteSettings(Key, {{"Top", "135"}, {"Picture", "/a/picture.bmp"}}), StoreError);
  EXPECT_EQ(ReadBytes(home.File()), file) << "never set aside or reset";
  EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  EXPECT_EQ(store.ReadSetting(Key, "Top", ""), "135");
  // One byte more is not a settings file.
  WriteBytes(home.File(), file + " ");
  EXPECT_THROW(store.ReadSetting(Key, "Top", ""), UnreadableStoreError);
}

}  // namespace
}  // namespace core
