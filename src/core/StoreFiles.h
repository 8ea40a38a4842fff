#pragma once
// The file-system steps of the settings file store.
#include <sys/stat.h>

#include <string>

#include "core/FileOps.h"

namespace core::store_files {

// Larger than any settings file; a bigger one is not ours and is treated as broken.
inline constexpr std::size_t MaxFileSize = 8 * 1024 * 1024;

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
