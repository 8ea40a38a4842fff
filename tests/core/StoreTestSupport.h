/*
 * Gives the store tests a throwaway config home and helpers that read, write and list files as raw
 * bytes and names. TempHome creates only the top directory; the store's folder below it appears
 * once something such as WriteBytes makes it.
 */
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace core::testing_support {

inline constexpr const char* Key = "Software\\Kestrune\\Lumatick";
inline constexpr const char* Section = "[HKEY_CURRENT_USER\\Software\\Kestrune\\Lumatick]";

// A fresh config home, removed with everything in it at the end of the test.
class TempHome {
 public:
  TempHome() {
    // mkdtemp replaces the X's in place, so it needs a writable string whose final text is the
    // path.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumatick-store-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempHome() {
    // Owner rights are added back first, because files cannot be removed from a folder without
    // write permission. The error codes keep the destructor from throwing.
    std::error_code ignored;
    std::filesystem::permissions(Folder(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same directory a second time, perhaps while the other is in use.
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  std::string Path() const { return path_.string(); }
  std::string Folder() const { return (path_ / "Kestrune").string(); }
  std::string File() const { return (path_ / "Kestrune" / "Lumatick.reg").string(); }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace core::testing_support
