#include "core/FileStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/Ascii.h"
#include "core/RegText.h"
#include "core/StoreFiles.h"

namespace core {

using namespace store_files;

namespace {

ssize_t PosixWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
int PosixFsync(int fd) { return ::fsync(fd); }
int PosixClose(int fd) { return ::close(fd); }
int PosixRename(const char* from, const char* to) { return ::rename(from, to); }
int PosixLink(const char* from, const char* to) { return ::link(from, to); }

// errno is taken before the message is built, which may change it.
[[noreturn]] void ThrowSystem(const char* what, const std::string& path) {
  const int error = errno;
  throw StoreError(what + path + ": " + ErrnoText(error));
}

bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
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

// At most this many skipped lines are listed; a file of nothing else is not listed whole.
constexpr std::size_t MaxListedSkips = 10;

std::string SkippedNote(const std::string& file, const RegDocument& document) {
  std::string note = "The settings file " + file +
                     " has lines that could not be read; they were skipped and are kept as they are:";
  const auto& skipped = document.Skipped;
  for (std::size_t i = 0; i < skipped.size() && i < MaxListedSkips; ++i) {
    note += "\nline " + std::to_string(skipped[i].Line) + ": ";
    note += skipped[i].Reason;
  }
  if (document.SkippedCount > MaxListedSkips) {
    note += "\nand " + std::to_string(document.SkippedCount - MaxListedSkips) + " more lines";
  }
  return note;
}

// What a write replaces: the file itself, or the regular file a link in its place leads to.
struct Target {
  std::string Path;
  std::string Folder;
  std::optional<struct stat> Existing;  // absent: there is no file yet
  RegDocument Document;
  std::string BrokenReason;  // the file is not a settings file at all, and is kept aside
};

// The link at file leads to a settings file: that file is the target. Anything else is refused,
// and neither the link nor what it leads to is touched.
Target LinkTarget(const std::string& file) {
  const auto refuse = [&](const std::string& why) {
    throw StoreError("The settings file " + file + " is a link " + why +
                     "; the link and what it leads to were left as they are and the settings were not written");
  };
  char resolved[PATH_MAX];
  if (::realpath(file.c_str(), resolved) == nullptr) refuse("that leads to no file (" + ErrnoText(errno) + ")");
  Target target;
  target.Path = resolved;
  target.Folder = FolderOf(target.Path);
  std::string content;
  struct stat info {};
  try {
    if (ReadWhole(target.Path, content, info, true) != FileState::Read) refuse("to " + target.Path + ", which is not a settings file");
    target.Document = ParseRegText(content);
    if (target.Document.Text.size() > MaxTextSize) refuse("to " + target.Path + ", which is too large to be a settings file");
  } catch (const StoreError&) {
    refuse("to " + target.Path + ", which is not a settings file");
  } catch (const RegParseError&) {
    refuse("to " + target.Path + ", which is not a settings file");
  }
  if (target.Document.Lines.empty()) refuse("to " + target.Path + ", which is not a settings file");
  target.Existing = info;
  return target;
}

Target TargetOf(const Place& place) {
  struct stat link {};
  if (::lstat(place.File.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) return LinkTarget(place.File);
  Target target;
  target.Path = place.File;
  target.Folder = place.Folder;
  std::string content;
  struct stat info {};
  try {
    switch (ReadWhole(place.File, content, info, true)) {
      case FileState::Missing:
        return target;
      case FileState::TooLarge:
        target.BrokenReason = "it is too large to be a settings file";
        break;
      case FileState::Read:
        target.Document = ParseRegText(content);
        if (target.Document.Text.size() > MaxTextSize) {
          target.Document = RegDocument{};
          target.BrokenReason = "it is too large to be a settings file";
        }
        break;
    }
  } catch (const RegParseError& error) {
    target.BrokenReason = error.what();
  } catch (const UnreadableStoreError& error) {
    throw StoreError(error.what());
  }
  target.Existing = info;
  return target;
}

}  // namespace

const FileOps& PosixFileOps() {
  static const FileOps ops{PosixWrite, PosixFsync, PosixClose, PosixRename, PosixLink};
  return ops;
}

FileStore::FileStore() : FileStore(DefaultConfigHome()) {}

FileStore::FileStore(std::string configHome) : FileStore(std::move(configHome), PosixFileOps()) {}

FileStore::FileStore(std::string configHome, const FileOps& ops) : configHome_(std::move(configHome)), ops_(ops) {}

std::string FileStore::PathFor(const std::string& key) const { return PlaceOf(configHome_, key).File; }

StoreValues FileStore::ReadValues(const std::string& key) {
  const Place place = PlaceOf(configHome_, key);
  StoreValues values;
  std::string content;
  struct stat info {};
  switch (ReadWhole(place.File, content, info)) {
    case FileState::Missing:
      return values;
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
  content = std::string();
  if (document.Text.size() > MaxTextSize) {
    throw UnreadableStoreError("The settings file " + place.File + " is too large to be a settings file");
  }
  if (document.SkippedCount > 0) values.AddNote(SkippedNote(place.File, document));
  for (const auto& [name, line] : ValuesOf(document, place.Section)) {
    if (line->Type == RegType::Other) {
      values.SetNotText(name);
    } else {
      // Registry texts end at their first zero byte.
      values.SetText(name, line->Data.substr(0, line->Data.find('\0')));
    }
  }
  return values;
}

void FileStore::WriteSettings(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
  const Place place = PlaceOf(configHome_, key);
  for (const auto& value : values) {
    if (HasControl(value.first)) throw StoreError("The value name '" + value.first + "' cannot be stored");
  }
  MakeFolders(place.Folder);
  struct stat folderInfo {};
  if (::stat(place.Folder.c_str(), &folderInfo) != 0) ThrowSystem("Cannot create the settings folder ", place.Folder);

  // Opened for reading only: flock needs no more, and a lock another user made still opens.
  const Descriptor lock(OpenPlainFile(place.File + ".lock", O_RDONLY | O_CREAT, 0600, "lock file"));
  GiveOwner(lock.Get(), folderInfo.st_uid, folderInfo.st_gid);
  while (::flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) ThrowSystem("Cannot lock the settings file ", place.File);
  }

  // Re-read under the lock so that values another process wrote meanwhile are kept.
  Target target = TargetOf(place);
  SetRegTexts(target.Document, place.Section, values);
  const std::string text = WriteRegText(target.Document);
  if (text.size() > MaxFileSize || DecodeRegBytes(text).size() > MaxTextSize) {
    throw StoreError("The settings file " + target.Path +
                     " would grow larger than a settings file may be; it was left as it is and the settings were not written");
  }

  // Beside the file itself a fixed name, cleared under the lock when a killed writer left it;
  // beside a link's target, in a folder that is not ours, a name of its own.
  const bool besideLink = target.Path != place.File;
  std::string temporary = target.Path + (besideLink ? ".tmp-XXXXXX" : ".tmp");
  std::string keptAs;
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    if (!keptAs.empty()) ::unlink(keptAs.c_str());
    throw StoreError("Cannot write the settings file " + target.Path + ": " + ErrnoText(error));
  };
  int fd = -1;
  if (besideLink) {
    fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  } else {
    // What a killed writer left is a plain file; anything else there is not ours to remove.
    if (PlainFileOrNothing(temporary, "temporary file") && ::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
      ThrowSystem("Cannot remove the temporary file ", temporary);
    }
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  }
  if (fd < 0) {
    const int error = errno;
    const std::string name = temporary;
    temporary.clear();
    throw StoreError("Cannot write the settings file " + target.Path + ": cannot create the temporary file " + name +
                     ": " + ErrnoText(error));
  }
  Descriptor out(fd);
  // The replaced file keeps its owner, group and mode; a new one is private, and its folder's.
  const mode_t mode = target.Existing ? (target.Existing->st_mode & 0777) : 0600;
  if (::fchmod(out.Get(), mode) != 0) fail(errno);
  if (target.Existing) {
    GiveOwner(out.Get(), target.Existing->st_uid, target.Existing->st_gid);
  } else {
    GiveOwner(out.Get(), folderInfo.st_uid, folderInfo.st_gid);
  }
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ops_.Write(out.Get(), text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) fail(wrote == 0 ? EIO : errno);
    done += static_cast<std::size_t>(wrote);
  }
  if (ops_.Fsync(out.Get()) != 0) fail(errno);
  if (ops_.Close(out.Release()) != 0) fail(errno);

  // A file that is not a settings file at all gets a second name before the new file takes its
  // place, so that it is never gone while the new one is not there.
  if (!target.BrokenReason.empty()) {
    keptAs = UnusedBrokenName(place.File);
    if (ops_.Link(place.File.c_str(), keptAs.c_str()) != 0) {
      if (const int error = CopyFile(place.File, keptAs, ops_); error != 0) {
        keptAs.clear();
        ::unlink(temporary.c_str());
        throw StoreError("The settings file " + place.File + " cannot be read (" + target.BrokenReason +
                         ") and cannot be kept aside: " + ErrnoText(error));
      }
    }
  }
  if (ops_.Rename(temporary.c_str(), target.Path.c_str()) != 0) fail(errno);

  const Descriptor folder(::open(target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0 || ops_.Fsync(folder.Get()) != 0) {
    const int error = errno;
    throw StoreError("The settings file " + target.Path + " was written, but its folder could not be synced: " +
                     ErrnoText(error) + (keptAs.empty() ? "" : "; the file it replaced was kept as " + keptAs));
  }
  if (!keptAs.empty()) {
    throw StoreWrittenWithNote("The settings file " + place.File + " could not be read (" + target.BrokenReason +
                               "); it was kept as " + keptAs + " and the settings were written anew");
  }
}

}  // namespace core
