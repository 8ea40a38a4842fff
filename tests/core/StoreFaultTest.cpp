/*
 * Makes chosen system calls of a settings write fail and checks what is left on disk. The
 * functions in FaultyOps ask the global plan whether to fail and otherwise pass the call on to the
 * system. The fixture resets the plan, writes a good file and keeps its bytes; a test then arms
 * the plan, writes through a store that uses FaultyOps and reads the result back without it. Other
 * tests use real obstacles instead: a folder without write permission, bytes that do not parse, or
 * a FIFO or folder in the file's place.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "core/FileStore.h"
#include "core/RegText.h"
#include "StoreTestSupport.h"

namespace core {
namespace {

using namespace testing_support;

// The values index FaultPlan::Calls, so that array needs a slot for each of the six. No fault
// function passes None, so a plan left at None fails no call.
enum class Op { None, Write, Fsync, Close, Rename, Link };

// Which call fails; the fault functions are plain function pointers, so the plan is global.
struct FaultPlan {
  Op FailingOp = Op::None;
  int FailingCall = 0;  // 0: the first call of that op
  int Error = EIO;
  Op AlsoFailingOp = Op::None;  // a second call that fails, with the same error
  int AlsoFailingCall = 0;
  std::size_t MaxWrite = 0;  // writes at most this many bytes a call; 0: no limit
  int Calls[6] = {};
};
FaultPlan plan;

// Counts first, so call is the number of this call from zero. With FailingCall 1 the first fsync
// gets 0 and passes, the second gets 1 and fails, and the third passes again: a fault hits one
// call, not the later ones too.
bool Fails(Op op) {
  const int call = plan.Calls[static_cast<int>(op)]++;
  if ((plan.FailingOp != op || call != plan.FailingCall) && (plan.AlsoFailingOp != op || call != plan.AlsoFailingCall)) {
    return false;
  }
  errno = plan.Error;
  return true;
}

ssize_t FaultyWrite(int fd, const void* data, std::size_t size) {
  if (Fails(Op::Write)) return -1;
  if (plan.MaxWrite != 0) size = std::min(size, plan.MaxWrite);
  return ::write(fd, data, size);
}
int FaultyFsync(int fd) { return Fails(Op::Fsync) ? -1 : ::fsync(fd); }
int FaultyClose(int fd) {
  // Closes in either case, so an injected failure leaks no descriptor. The real close may change
  // errno, which is why it is set again afterwards.
  const bool fails = Fails(Op::Close);
  ::close(fd);
  if (fails) errno = plan.Error;
  return fails ? -1 : 0;
}
int FaultyRename(const char* from, const char* to) { return Fails(Op::Rename) ? -1 : ::rename(from, to); }
int FaultyLink(const char* from, const char* to) { return Fails(Op::Link) ? -1 : ::link(from, to); }

// Filled by position. Fsync and close have the same signature, as do rename and link, so the
// compiler would not notice a swap.
constexpr FileOps FaultyOps{FaultyWrite, FaultyFsync, FaultyClose, FaultyRename, FaultyLink};

const std::vector<std::pair<std::string, std::string>> NewValues{
    {"Top", "999"}, {"Picture", std::string(5000, 'p')}, {"Hide", "true"}};

class StoreFaults : public testing::Test {
 protected:
  // The seed goes through a store without the fault functions, so the counters are still zero when
  // the test body starts and FailingCall counts from the test's own first call.
  void SetUp() override {
    plan = FaultPlan{};
    FileStore(home.Path()).WriteSettings(Key, {{"Top", "135"}, {"Left", "280"}});
    oldBytes = ReadBytes(home.File());
  }
  std::set<std::string> Names() const { return FolderNames(home.Folder()); }

  TempHome home;
  FileStore faulty{home.Path(), FaultyOps};
  std::string oldBytes;
};

struct Fault {
  const char* Label;
  Op FailingOp;
  int FailingCall;
  int Error;
  std::size_t MaxWrite;
};

class StoreInjectedFault : public StoreFaults, public testing::WithParamInterface<Fault> {};

TEST_P(StoreInjectedFault, KeepsTheOldFileByteForByteAndThrowsTheSystemError) {
  const Fault& fault = GetParam();
  plan.FailingOp = fault.FailingOp;
  plan.FailingCall = fault.FailingCall;
  plan.Error = fault.Error;
  plan.MaxWrite = fault.MaxWrite;
  try {
    faulty.WriteSettings(Key, NewValues);
    FAIL() << "the write reported success";
  } catch (const StoreError& error) {
    const std::string what = error.what();
    // The message must hold the system's text for the injected error, so errno has to outlive any
    // clean-up the store does after the failure.
    EXPECT_NE(what.find(std::strerror(fault.Error)), std::string::npos) << what;
    EXPECT_NE(what.find(home.File()), std::string::npos) << what;
  }
  EXPECT_EQ(ReadBytes(home.File()), oldBytes);
  EXPECT_EQ(Names(), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  // Nothing stays locked or half done: the next write goes through.
  FileStore(home.Path()).WriteSettings(Key, NewValues);
  EXPECT_EQ(FileStore(home.Path()).ReadSetting(Key, "Top", ""), "999");
}

// WriteFailsAfterAPart caps a write at 100 bytes and fails call 3, so three writes store at most
// 300 bytes before the fourth fails, far short of the 5000 in Picture. FsyncFails hits call 0, the
// file's own sync, which comes before the rename.
INSTANTIATE_TEST_SUITE_P(Cases, StoreInjectedFault,
                         testing::Values(Fault{"WriteFails", Op::Write, 0, ENOSPC, 0},
                                         Fault{"WriteFailsAfterAPart", Op::Write, 3, EIO, 100},
                                         Fault{"FsyncFails", Op::Fsync, 0, EIO, 0},
                                         Fault{"CloseFails", Op::Close, 0, EDQUOT, 0},
                                         Fault{"RenameFails", Op::Rename, 0, EROFS, 0}),
                         [](const auto& test) { return std::string(test.param.Label); });

TEST_F(StoreFaults, ShortWritesStillWriteTheWholeFile) {
  plan.MaxWrite = 7;
  faulty.WriteSettings(Key, NewValues);
  FileStore store(home.Path());
  EXPECT_EQ(store.ReadSetting(Key, "Picture", ""), std::string(5000, 'p'));
  EXPECT_EQ(store.ReadSetting(Key, "Left", ""), "280");
}

// Call 1 is the second fsync, made after the rename. The error is still thrown although the new
// values can already be read, so a StoreError does not prove that nothing changed.
TEST_F(StoreFaults, FolderSyncFailureIsReportedAfterTheNewFileIsInPlace) {
  plan.FailingOp = Op::Fsync;
  plan.FailingCall = 1;
  EXPECT_THROW(faulty.WriteSettings(Key, NewValues), StoreError);
  EXPECT_EQ(FileStore(home.Path()).ReadSetting(Key, "Top", ""), "999");
}

TEST_F(StoreFaults, ReadOnlyFolderThrowsAndKeepsTheFile) {
  // root writes anywhere, so the write runs in a child without root's rights.
  const bool root = geteuid() == 0;
  if (root) {
    // The child runs as user 65534, who must own what it reads and locks; otherwise an earlier
    // refusal would hide the one this test is about.
    for (const std::string& path : {home.Path(), home.Folder(), home.File(), home.File() + ".lock"}) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    }
  }
  ASSERT_EQ(chmod(home.Folder().c_str(), 0500), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because after setuid the process may no longer change it. The child
    // ends with _exit, which runs no destructors or exit handlers of the test program it was
    // copied from.
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    FileStore store(home.Path());
    if (store.ReadSetting(Key, "Top", "") != "135") _exit(4);
    // The lock file exists already, so only the temporary file is refused.
    try {
      store.WriteSettings(Key, NewValues);
    } catch (const StoreError& error) {
      _exit(std::strstr(error.what(), std::strerror(EACCES)) != nullptr ? 0 : 5);
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 3: no other user, 4: read failed, 5: other error";
  EXPECT_EQ(ReadBytes(home.File()), oldBytes);
  EXPECT_EQ(Names(), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
}

std::vector<std::string> KeptNames(const std::set<std::string>& names) {
  std::vector<std::string> kept;
  for (const auto& name : names) {
    if (name.starts_with("Lumatick.reg.broken-")) kept.push_back(name);
  }
  return kept;
}

// "Lumatick.reg.broken-" then the date and time as 8 and 6 digits (std::regex would cost this
// file more than half of its compile time).
bool IsKeptAsideName(const std::string& name) {
  const std::string prefix = "Lumatick.reg.broken-";
  const std::string digits = "dddddddd-dddddd";
  // 20 bytes of prefix and 15 of pattern make 35, as in Lumatick.reg.broken-12345678-123456.
  // Checking the size first keeps the index in the loop within the name.
  if (name.size() != prefix.size() + digits.size() || !name.starts_with(prefix)) return false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const char c = name[prefix.size() + i];
    if (digits[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != digits[i]) return false;
  }
  return true;
}

// This write stores the new values and throws as well, to tell where the old file went. Without an
// exception message would stay empty and the search for the kept path would fail.
TEST_F(StoreFaults, FileThatDoesNotParseIsKeptAsideAndTheNewValuesAreWritten) {
  const std::string garbage = std::string("\0\x01 half a settings file\n[HKEY_CURRENT_USER\\Soft", 45);
  WriteBytes(home.File(), garbage);
  FileStore store(home.Path());
  std::string message;
  try {
    store.WriteSettings(Key, NewValues);
  } catch (const StoreError& error) {
    message = error.what();
  }
  const std::vector<std::string> kept = KeptNames(Names());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(IsKeptAsideName(kept[0])) << kept[0];
  EXPECT_NE(message.find(home.Folder() + "/" + kept[0]), std::string::npos) << message;
  EXPECT_EQ(ReadBytes(home.Folder() + "/" + kept[0]), garbage);
  const RegDocument document = ParseRegText(ReadBytes(home.File()));
  EXPECT_EQ(ValuesOf(document, "HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick").size(), NewValues.size());
  EXPECT_EQ(store.ReadSetting(Key, "Top", ""), "999");

  // A second broken file in the same second gets a name of its own.
  WriteBytes(home.File(), "second garbage");
  EXPECT_THROW(store.WriteSetting(Key, "Top", "1"), StoreError);
  const std::vector<std::string> both = KeptNames(Names());
  ASSERT_EQ(both.size(), 2u);
  std::set<std::string> contents;
  for (const auto& name : both) contents.insert(ReadBytes(home.Folder() + "/" + name));
  EXPECT_EQ(contents, (std::set<std::string>{garbage, "second garbage"}));
}

TEST_F(StoreFaults, FileThatDoesNotParseAndCannotBeKeptAsideIsLeftAlone) {
  WriteBytes(home.File(), "garbage");
  // No second name (a file system without hard links), and no room for a copy: the new file
  // is the first write, the copy the second.
  plan.FailingOp = Op::Link;
  plan.AlsoFailingOp = Op::Write;
  plan.AlsoFailingCall = 1;
  plan.Error = ENOSPC;
  std::string message;
  try {
    FileStore(home.Path(), FaultyOps).WriteSettings(Key, NewValues);
  } catch (const StoreError& error) {
    message = error.what();
  }
  EXPECT_NE(message.find("cannot be kept aside"), std::string::npos) << message;
  // With neither a link nor a copy the write must give up, since replacing the file would destroy
  // the sole copy of its bytes.
  EXPECT_EQ(ReadBytes(home.File()), "garbage");
  EXPECT_EQ(Names(), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));

  // A fresh plan, because Calls has counted the first half. The file still holds garbage, and at 3
  // bytes a call its 7 bytes need three writes (3, 3, 1), so the copy must also go on after a
  // short write.
  plan = FaultPlan{};
  plan.FailingOp = Op::Link;
  plan.Error = EPERM;
  plan.MaxWrite = 3;
  EXPECT_THROW(FileStore(home.Path(), FaultyOps).WriteSettings(Key, NewValues), StoreError);
  const std::vector<std::string> kept = KeptNames(Names());
  ASSERT_EQ(kept.size(), 1u) << "copied aside when it cannot be linked";
  EXPECT_EQ(ReadBytes(home.Folder() + "/" + kept[0]), "garbage");
  EXPECT_EQ(FileStore(home.Path()).ReadSetting(Key, "Top", ""), "999");
}

TEST_F(StoreFaults, FileThatDoesNotParseStaysInPlaceWhenTheNewFileCannotBeWritten) {
  // A full disk: the old file must not have been moved away for nothing.
  for (const Op op : {Op::Write, Op::Rename}) {
    WriteBytes(home.File(), "not a settings file");
    plan = FaultPlan{};
    plan.FailingOp = op;
    plan.Error = ENOSPC;
    EXPECT_THROW(faulty.WriteSettings(Key, NewValues), StoreError);
    EXPECT_EQ(ReadBytes(home.File()), "not a settings file");
    EXPECT_EQ(Names(), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  }
}

TEST(StoreFaultsInPlace, FifoOrFolderWhereTheFileShouldBeIsReportedNotReplaced) {
  for (const bool fifo : {true, false}) {
    const TempHome home;
    std::filesystem::create_directories(home.Folder());
    ASSERT_EQ(fifo ? mkfifo(home.File().c_str(), 0600) : mkdir(home.File().c_str(), 0700), 0);
    FileStore store(home.Path());
    // A missing file would give the default 1, so the exception shows that the FIFO or folder is
    // not taken for a missing file.
    EXPECT_THROW(store.ReadSetting(Key, "Top", "1"), UnreadableStoreError);
    EXPECT_THROW(store.WriteSetting(Key, "Top", "2"), StoreError);
    struct stat info {};
    ASSERT_EQ(lstat(home.File().c_str(), &info), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
    EXPECT_EQ(FolderNames(home.Folder()), (std::set<std::string>{"Lumatick.reg", "Lumatick.reg.lock"}));
  }
}

}  // namespace
}  // namespace core
