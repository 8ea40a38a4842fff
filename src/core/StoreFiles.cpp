/*
 * Wraps the system calls that read, open, create and copy files around the settings file, turning
 * errno into messages. ReadWhole, OpenPlainFile and MakeFolders throw, while CopyFile returns an
 * errno value and GiveOwner stays silent when it fails. ReadWhole and OpenPlainFile judge the kind
 * of file by fstat on the open descriptor, because a name can change hands between two calls.
 * Descriptor closes its number on every way out, exceptions included, unless Release has handed it
 * on.
 */
#include "core/StoreFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "core/Store.h"

namespace core::store_files {

std::string ErrnoText(int error) { return std::generic_category().message(error); }

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

[[noreturn]] void ThrowUnreadable(const std::string& path) {
  // Saved first, since building the message may itself change errno.
  const int error = errno;
  throw UnreadableStoreError("Cannot read the settings file " + path + ": " + ErrnoText(error));
}

}  // namespace

FileState ReadWhole(const std::string& path, std::string& content, struct stat& info, bool noFollow) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the program.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (noFollow ? O_NOFOLLOW : 0)));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return FileState::Missing;
    ThrowUnreadable(path);
  }
  if (::fstat(fd.Get(), &info) != 0) ThrowUnreadable(path);
  // A directory or device can open without error, so the kind is checked before the first read.
  if (!S_ISREG(info.st_mode)) throw UnreadableStoreError("The settings file " + path + " is not a regular file");
  content.clear();
  // The reported size is only a hint for the allocation, and a huge one is capped; reading goes on
  // until read returns 0, even if the file has grown meanwhile.
  if (info.st_size > 0) content.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), MaxFileSize + 1));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowUnreadable(path);
    }
    if (got == 0) return FileState::Read;
    content.append(buffer, static_cast<std::size_t>(got));
    // Checked after the append, so content can end up to one buffer (65536 bytes) past
    // MaxFileSize; on TooLarge it holds just the beginning of the file.
    if (content.size() > MaxFileSize) return FileState::TooLarge;
  }
}

namespace {

const char* KindText(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISLNK(mode)) return "a link";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

[[noreturn]] void RefuseKind(const std::string& path, const std::string& role, mode_t mode) {
  throw StoreError("The " + role + " " + path + " is " + KindText(mode) +
                   ", not a plain file; it was left as it is and the settings were not written");
}

}  // namespace

bool PlainFileOrNothing(const std::string& path, const std::string& role) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT) return false;
    throw StoreError("Cannot use the " + role + " " + path + ": " + ErrnoText(error));
  }
  if (!S_ISREG(info.st_mode)) RefuseKind(path, role, info.st_mode);
  return true;
}

int OpenPlainFile(const std::string& path, int flags, mode_t mode, const std::string& role) {
  PlainFileOrNothing(path, role);
  // Checked again on what was opened: something may have taken the name in between.
  const int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    // O_NOFOLLOW makes open fail with ELOOP on a link, so lstat looks at the name again to say
    // what is there.
    if (error == ELOOP && ::lstat(path.c_str(), &info) == 0) RefuseKind(path, role, info.st_mode);
    throw StoreError("Cannot open the " + role + " " + path + ": " + ErrnoText(error));
  }
  // Owns fd while the checks below may throw; Release then passes it to the caller, who must close
  // it.
  Descriptor opened(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    throw StoreError("Cannot open the " + role + " " + path + ": " + ErrnoText(error));
  }
  if (!S_ISREG(info.st_mode)) RefuseKind(path, role, info.st_mode);
  return opened.Release();
}

void MakeFolders(const std::string& folder) {
  const auto fail = [&](const std::string& part, int error) {
    throw StoreError("Cannot create the settings folder " + part + ": " + ErrnoText(error));
  };
  // Works from the top down: "/a/b/c" tries "/a", "/a/b", then "/a/b/c", where find gives npos and
  // the loop ends. Starting at 1 skips the leading slash, and a folder that already exists is no
  // error.
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty()) {
      if (::mkdir(part.c_str(), 0700) == 0) {
        struct stat parent {};
        if (::geteuid() == 0 && ::stat(FolderOf(part).c_str(), &parent) == 0 &&
            (::chown(part.c_str(), parent.st_uid, parent.st_gid) != 0)) {
          fail(part, errno);
        }
      } else if (errno != EEXIST) {
        fail(part, errno);
      }
    }
    if (slash == std::string::npos) break;
  }
  // mkdir also reports EEXIST for a plain file, so the full path is checked once more. stat
  // follows links, so a link to a directory is accepted.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) fail(folder, errno);
  if (!S_ISDIR(info.st_mode)) fail(folder, ENOTDIR);
}

// Failures are not reported, so a caller cannot count on the owner having changed. Nothing is done
// when owner and group already match.
void GiveOwner(int fd, uid_t owner, gid_t group) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || (info.st_uid == owner && info.st_gid == group)) return;
  if (::fchown(fd, owner, group) == 0 || ::geteuid() == 0) return;
  // Only root gives a file away: another user's file becomes ours, keeping its group where we
  // may, and the write still goes on.
  if (::fchown(fd, info.st_uid, group) != 0) return;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be passed
// to a system call as a folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int CopyFile(const std::string& from, const std::string& to, const FileOps& ops) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0) return errno;
  // Created for the owner alone until the mode is copied below. A failure here returns without
  // unlinking, because a file already at to is not this call's to remove.
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.Get() < 0) return errno;
  // For failures once to exists. error is passed by value, so whatever unlink does to errno does
  // not change the result.
  const auto fail = [&](int error) {
    ::unlink(to.c_str());
    return error;
  };
  if (::fchmod(out.Get(), info.st_mode & 0777) != 0) return fail(errno);
  GiveOwner(out.Get(), info.st_uid, info.st_gid);
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(in.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(errno);
    if (got == 0) break;
    // A write may take fewer bytes than asked, so the rest is offered again from done onwards.
    for (ssize_t done = 0; done < got;) {
      const ssize_t wrote = ops.Write(out.Get(), buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      // A write of 0 bytes sets no errno and would repeat forever, so it counts as EIO.
      if (wrote <= 0) return fail(wrote == 0 ? EIO : errno);
      done += wrote;
    }
  }
  if (ops.Fsync(out.Get()) != 0) return fail(errno);
  // Release comes first so that the destructor does not close the same number again. The result
  // matters, as some file systems report a failed write only at close.
  if (ops.Close(out.Release()) != 0) return fail(errno);
  return 0;
}

std::string UnusedBrokenName(const std::string& file) {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
  const std::string base = file + ".broken-" + stamp;
  std::string name = base;
  struct stat info {};
  // lstat also counts a dangling link as taken. The name is only found, not reserved, so another
  // process could still take it before it is used.
  for (int n = 2; ::lstat(name.c_str(), &info) == 0; ++n) name = base + "-" + std::to_string(n);
  return name;
}

}  // namespace core::store_files
