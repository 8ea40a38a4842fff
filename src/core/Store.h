#pragma once
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

// A store that cannot be read or written, or a value of a type that is not text.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The values were written, and there is something to tell: the unreadable file they replaced
// was kept aside under another name.
class StoreWrittenWithNote : public StoreError {
 public:
  using StoreError::StoreError;
};

// The store as a whole cannot be read (its file is unreadable or not a settings file at all):
// every value read from it fails alike.
class UnreadableStoreError : public StoreError {
 public:
  using StoreError::StoreError;
};

// The values of one key as one reading of the store found them. Names match without regard to
// ASCII case.
class StoreValues {
 public:
  // The text of name, or defaultText when there is no such value. Throws StoreError for a
  // value of a type that is not text.
  std::string Text(const std::string& name, const std::string& defaultText) const;

  void SetText(const std::string& name, std::string text);
  void SetNotText(const std::string& name);
  // Something the reading passed over (lines that were skipped), to be told to the user once.
  void AddNote(std::string note);
  const std::vector<std::string>& Notes() const { return notes_; }

 private:
  struct Value {
    bool IsText = true;
    std::string Text;
  };
  std::unordered_map<std::string, Value> values_;  // by lower-case name
  std::vector<std::string> notes_;
};

// Per-user key/value store of text settings, keyed like "Software\Kestrune\Lumatick".
class Store {
 public:
  virtual ~Store() = default;
  // Every value of key, from one reading of the store.
  virtual StoreValues ReadValues(const std::string& key) = 0;
  // Writes several values in one pass; a reader sees all of them or none.
  virtual void WriteSettings(const std::string& key,
                             const std::vector<std::pair<std::string, std::string>>& values) = 0;

  // The text of name under key, or defaultText when the value does not exist.
  std::string ReadSetting(const std::string& key, const std::string& name, const std::string& defaultText) {
    return ReadValues(key).Text(name, defaultText);
  }
  void WriteSetting(const std::string& key, const std::string& name, const std::string& text) {
    WriteSettings(key, {{name, text}});
  }
};

}  // namespace core
