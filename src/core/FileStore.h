#pragma once
#include <string>

#include "core/FileOps.h"
#include "core/Store.h"

namespace core {

// The store as one registry export text file per key: "Software\Kestrune\Lumatick" is
// <configHome>/Kestrune/Lumatick.reg (folder 0700, a new file 0600); the key's last two
// components must be plain names.
// Reading parses the file once and answers every value from it; lines that do not parse are
// skipped and noted. Writes are atomic (lock "Lumatick.reg.lock", re-read, temporary file, fsync,
// rename, fsync of the folder); a failed write leaves the old file whole and throws StoreError.
// A write keeps the file's header, encoding, comments, skipped lines and other values, and its
// owner, group and mode. A link in the file's place is written through when it leads to a
// settings file, and otherwise left alone with a StoreError. A file that is no settings file at
// all is never lost: the write keeps it as "Lumatick.reg.broken-YYYYMMDD-HHMMSS" once the new file
// is in place and throws StoreError naming it; reading it throws UnreadableStoreError.
// Anything but a plain file at the lock's or the temporary file's name (a FIFO, a device, a
// directory, a link) is refused at once, without opening it, with a StoreError naming it. The
// size limit is on the text as read, and a write that would pass it is refused: every file the
// store writes is one it reads again.
class FileStore final : public Store {
 public:
  // configHome: $XDG_CONFIG_HOME, else ~/.config.
  FileStore();
  explicit FileStore(std::string configHome);
  // ops: the calls a write makes, replaceable to inject faults.
  FileStore(std::string configHome, const FileOps& ops);

  StoreValues ReadValues(const std::string& key) override;
  void WriteSettings(const std::string& key,
                     const std::vector<std::pair<std::string, std::string>>& values) override;

  // The file that holds key.
  std::string PathFor(const std::string& key) const;

 private:
  std::string configHome_;
  FileOps ops_;
};

}  // namespace core
