#include "core/FileStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <system_error>

#include "core/RegText.h"

namespace core {

namespace {

// Larger than any settings file; a bigger one is not ours and is treated as broken.
constexpr std::size_t MaxFileSize = 8 * 1024 * 1024;

ssize_t PosixWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int PosixFsync(int fd) { return ::fsync(fd); }
int PosixClose(int fd) { return ::close(fd); }
int PosixRename(const char* from, const char* to) { return ::rename(from, to); }

std::string ErrnoText(int error) { return std::generic_category().message(error); }

// errno is taken before the message is built, which may change it.
[[noreturn]] void ThrowSystem(const char* what, const std::string& path) {
  const int error = errno;
  throw StoreError(what + path + ": " + ErrnoText(error));
}

[[noreturn]] void ThrowUnreadable(const std::string& path) {
  const int error = errno;
  throw UnreadableStoreError("Cannot read the settings file " + path + ": " + ErrnoText(error));
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool HasControl(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Where a key lives: its last two components name the folder and the file, and nothing in
// the key may lead the path elsewhere.
struct Place {
  std::string Folder;   // <configHome>/Kestrune
  std::string File;     // <Folder>/Lumatick.reg
  std::string Section;  // HKEY_CURRENT_USER\<key>
};

Place PlaceOf(const std::string& configHome, const std::string& key) {
  if (configHome.empty()) throw StoreError("There is no home folder to keep the settings in");
  if (HasControl(key)) throw StoreError("The key '" + key + "' is not a valid settings key");
  const std::size_t last = key.rfind('\\');
  if (last == std::string::npos || last == 0) throw StoreError("The key '" + key + "' is not a valid settings key");
  const std::size_t before = key.rfind('\\', last - 1);
  const std::size_t folderStart = before == std::string::npos ? 0 : before + 1;
  const std::string folder = key.substr(folderStart, last - folderStart);
  const std::string file = key.substr(last + 1);
  if (!IsPlainName(folder) || !IsPlainName(file)) {
    throw StoreError("The key '" + key + "' is not a valid settings key");
  }
  Place place;
  place.Folder = configHome + "/" + folder;
  place.File = place.Folder + "/" + file + ".reg";
  place.Section = "HKEY_CURRENT_USER\\" + key;
  return place;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

enum class FileState { Missing, Read, TooLarge };

FileState ReadWhole(const std::string& path, std::string& content) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the program.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return FileState::Missing;
    ThrowUnreadable(path);
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) {
    ThrowUnreadable(path);
  }
  if (!S_ISREG(info.st_mode)) throw UnreadableStoreError("The settings file " + path + " is not a regular file");
  content.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowUnreadable(path);
    }
    if (got == 0) return FileState::Read;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > MaxFileSize) return FileState::TooLarge;
  }
}

void MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      ThrowSystem("Cannot create the settings folder ", part);
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) ThrowSystem("Cannot create the settings folder ", folder);
  if (!S_ISDIR(info.st_mode)) throw StoreError("Cannot create the settings folder " + folder + ": " + ErrnoText(ENOTDIR));
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts);
  return buffer;
}

// Called with the lock held, so no other writer picks the same name.
std::string UnusedBrokenName(const std::string& file) {
  const std::string base = file + ".broken-" + LocalStamp();
  std::string name = base;
  struct stat info {};
  for (int n = 2; ::lstat(name.c_str(), &info) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace

const FileOps& PosixFileOps() {
  static const FileOps ops{PosixWrite, PosixFsync, PosixClose, PosixRename};
  return ops;
}

namespace {

std::string DefaultConfigHome() {
  // Relative values are ignored, as the XDG base directory rules say.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr &&
                                                    user->pw_dir[0] == '/') {
    return std::string(user->pw_dir) + "/.config";
  }
  return {};
}

}  // namespace

FileStore::FileStore() : FileStore(DefaultConfigHome()) {}

FileStore::FileStore(std::string configHome) : FileStore(std::move(configHome), PosixFileOps()) {}

FileStore::FileStore(std::string configHome, const FileOps& ops) : configHome_(std::move(configHome)), ops_(ops) {}

std::string FileStore::PathFor(const std::string& key) const { return PlaceOf(configHome_, key).File; }

std::string FileStore::ReadSetting(const std::string& key, const std::string& name, const std::string& defaultText) {
  const Place place = PlaceOf(configHome_, key);
  std::string content;
  switch (ReadWhole(place.File, content)) {
    case FileState::Missing:
      return defaultText;
    case FileState::TooLarge:
      throw UnreadableStoreError("The settings file " + place.File + " is too large to be a settings file");
    case FileState::Read:
      break;
  }
  RegDocument document;
  try {
    document = ParseRegText(content);
  } catch (const RegParseError& error) {
    throw UnreadableStoreError("The settings file " + place.File + " cannot be read: " + error.what());
  }
  const RegEntry* entry = FindRegValue(document, place.Section, name);
  if (entry == nullptr) return defaultText;
  if (entry->Type == RegType::Other) throw StoreError("value " + name + " is not a text");
  // Registry texts end at their first zero byte.
  return entry->Data.substr(0, entry->Data.find('\0'));
}

void FileStore::WriteSetting(const std::string& key, const std::string& name, const std::string& text) {
  WriteSettings(key, {{name, text}});
}

void FileStore::WriteSettings(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
  const Place place = PlaceOf(configHome_, key);
  for (const auto& value : values) {
    if (HasControl(value.first)) throw StoreError("The value name '" + value.first + "' cannot be stored");
  }
  MakeFolders(place.Folder);

  const std::string lockPath = place.File + ".lock";
  const Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (lock.Get() < 0) ThrowSystem("Cannot lock the settings file ", place.File);
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowSystem("Cannot lock the settings file ", place.File);
  }

  // Re-read under the lock so that values another process wrote meanwhile are kept.
  RegDocument document;
  std::string brokenReason;
  std::string content;
  switch (ReadWhole(place.File, content)) {
    case FileState::Missing:
      break;
    case FileState::TooLarge:
      brokenReason = "it is too large to be a settings file";
      break;
    case FileState::Read:
      try {
        document = ParseRegText(content);
      } catch (const RegParseError& error) {
        brokenReason = error.what();
      }
      break;
  }
  std::string keptAs;
  if (!brokenReason.empty()) {
    keptAs = UnusedBrokenName(place.File);
    if (ops_.Rename(place.File.c_str(), keptAs.c_str()) != 0) {
      const int error = errno;
      throw StoreError("The settings file " + place.File + " cannot be read (" + brokenReason +
                       ") and cannot be kept aside: " + ErrnoText(error));
    }
  }

  SetRegTexts(document, place.Section, values);
  const std::string text = WriteRegText(document);

  const std::string temporary = place.File + ".tmp";
  // The old file stays as it was; only the temporary goes.
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    throw StoreError("Cannot write the settings file " + place.File + ": " + ErrnoText(error));
  };
  // A temporary left by a writer that was killed is stale: we hold the lock.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) fail(errno);
  Descriptor out(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.Get() < 0) fail(errno);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ops_.Write(out.Get(), text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) fail(wrote == 0 ? EIO : errno);
    done += static_cast<std::size_t>(wrote);
  }
  if (ops_.Fsync(out.Get()) != 0) fail(errno);
  if (ops_.Close(out.Release()) != 0) fail(errno);
  if (ops_.Rename(temporary.c_str(), place.File.c_str()) != 0) fail(errno);

  const Descriptor folder(::open(place.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0 || ops_.Fsync(folder.Get()) != 0) {
    const int error = errno;
    throw StoreError("The settings file " + place.File + " was written, but its folder could not be synced: " +
                     ErrnoText(error));
  }
  if (!keptAs.empty()) {
    throw StoreError("The settings file " + place.File + " could not be read (" + brokenReason +
                     "); it was kept as " + keptAs + " and the settings were written anew");
  }
}

}  // namespace core
