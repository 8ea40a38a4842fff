#pragma once
// The file-system steps of the settings file store.
#include <sys/stat.h>

#include <string>

#include "core/FileOps.h"

namespace core::store_files {

// Larger than any settings file; a bigger one is not ours and is treated as broken. Measured on
// the text as read (UTF-8), and a write that would pass it is refused, so that every file the
// program writes is one it reads again, whatever encoding it came in.
inline constexpr std::size_t MaxTextSize = 16 * 1024 * 1024;
// The bytes read of a file: a UTF-16 file takes up to two bytes for each byte of its text.
inline constexpr std::size_t MaxFileSize = 2 * MaxTextSize;

// errno's text.
std::string ErrnoText(int error);

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();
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

// The whole of a regular file (up to just past MaxFileSize) and its status. Throws
// UnreadableStoreError when it cannot be read or is not a regular file. With noFollow, a link
// in its place is not followed.
FileState ReadWhole(const std::string& path, std::string& content, struct stat& info, bool noFollow = false);

// Opens a file of the store's folder beside the settings file (its lock): anything but a plain
// file there, a FIFO, a device, a directory or a link, is refused at once, before it is opened,
// with a StoreError that names it. flags get O_NOFOLLOW, O_NONBLOCK and O_CLOEXEC.
int OpenPlainFile(const std::string& path, int flags, mode_t mode, const std::string& role);
// Refuses (StoreError naming it) anything at path that is not a plain file; true when a plain
// file is there.
bool PlainFileOrNothing(const std::string& path, const std::string& role);

// Creates the folder and those above it, mode 0700; when root creates one, it gets the owner
// of the folder it is in, so that a run under sudo leaves the user's folders the user's.
void MakeFolders(const std::string& folder);

// Gives fd the owner and group, as far as this process may; root always may.
void GiveOwner(int fd, uid_t owner, gid_t group);

// The folder part and the last part of a path.
std::string FolderOf(const std::string& path);

// Copies the file at from to a new file to (O_EXCL), with from's mode, synced. Returns 0 or an
// errno value, and leaves no part of to behind when it fails.
int CopyFile(const std::string& from, const std::string& to, const FileOps& ops);

// A name beside file, "file.broken-YYYYMMDD-HHMMSS" (with "-2", ... when taken).
std::string UnusedBrokenName(const std::string& file);

}  // namespace core::store_files
