#pragma once
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace core {

// A store that cannot be read or written, or a value of a type that is not text.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store as a whole cannot be read (its file is unreadable or does not parse): every value
// read from it fails alike.
class UnreadableStoreError : public StoreError {
 public:
  using StoreError::StoreError;
};

// Per-user key/value store of text settings, keyed like "Software\Kestrune\Lumatick".
// Value names match without regard to ASCII case.
class Store {
 public:
  virtual ~Store() = default;
  // The text of name under key, or defaultText when the value does not exist.
  virtual std::string ReadSetting(const std::string& key, const std::string& name,
                                  const std::string& defaultText) = 0;
  virtual void WriteSetting(const std::string& key, const std::string& name, const std::string& text) = 0;
  // Writes several values in one pass; a reader sees all of them or none.
  virtual void WriteSettings(const std::string& key,
                             const std::vector<std::pair<std::string, std::string>>& values) = 0;
};

}  // namespace core
