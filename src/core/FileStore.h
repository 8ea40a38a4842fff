#pragma once
#include <string>

#include "core/FileOps.h"
#include "core/Store.h"

namespace core {

// The store as one REGEDIT4 text file per key: "Software\Kestrune\Lumatick" is
// <configHome>/Kestrune/Lumatick.reg (folder 0700, file 0600); the key's last two components must
// be plain names. Writes are atomic (lock "Lumatick.reg.lock", re-read, temporary file, fsync,
// rename, fsync of the folder); a failed write leaves the old file whole and throws StoreError.
// A file that does not parse is never overwritten: a write renames it to
// "Lumatick.reg.broken-YYYYMMDD-HHMMSS", writes the new values to a fresh file and then throws
// StoreError naming the kept file. Reading it throws UnreadableStoreError and leaves it alone.
class FileStore final : public Store {
 public:
  // configHome: $XDG_CONFIG_HOME, else ~/.config.
  FileStore();
  explicit FileStore(std::string configHome);
  // ops: the calls a write makes, replaceable to inject faults.
  FileStore(std::string configHome, const FileOps& ops);

  std::string ReadSetting(const std::string& key, const std::string& name,
                          const std::string& defaultText) override;
  void WriteSetting(const std::string& key, const std::string& name, const std::string& text) override;
  void WriteSettings(const std::string& key,
                     const std::vector<std::pair<std::string, std::string>>& values) override;

  // The file that holds key.
  std::string PathFor(const std::string& key) const;

 private:
  std::string configHome_;
  FileOps ops_;
};

}  // namespace core
