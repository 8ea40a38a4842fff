#pragma once
// A temporary folder that is the whole PATH while it lives: tests put their own programs there
// (an xdg-open that records or fails) and remove it with everything in it at the end.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class PathFolder {
 public:
  PathFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "path-folder-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", dir_.c_str(), 1);
  }
  ~PathFolder() {
    setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  PathFolder(const PathFolder&) = delete;
  PathFolder& operator=(const PathFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  // An executable shell script of that name.
  void Install(const std::string& name, const std::string& script) const {
    std::ofstream(dir_ / name) << "#!/bin/sh\n" << script;
    std::filesystem::permissions(dir_ / name, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path dir_;
  std::string savedPath_;
};

}  // namespace testing_support
