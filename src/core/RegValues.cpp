// The values of one key in a registry export document, and the program's texts laid over them.
#include <algorithm>
#include <string>

#include "core/Ascii.h"
#include "core/RegText.h"

namespace core {

namespace {

std::string_view WithoutTrailingBackslashes(std::string_view path) {
  while (path.ends_with('\\')) path.remove_suffix(1);
  return path;
}

// [-Path] removes the key and every key below it.
bool DeletionCovers(std::string_view deleted, std::string_view path) {
  deleted = WithoutTrailingBackslashes(deleted);
  path = WithoutTrailingBackslashes(path);
  if (RegNamesEqual(deleted, path)) return true;
  return path.size() > deleted.size() && path[deleted.size()] == '\\' &&
         RegNamesEqual(path.substr(0, deleted.size()), deleted);
}

// Walks the lines as an import would, calling value(index, lowered name) and
// deletion(index, lowered name) for the key's values and clear(index) where the key is deleted;
// section(index) for each of the key's own sections.
template <typename OnValue, typename OnDeletion, typename OnClear, typename OnSection>
void WalkKey(const RegDocument& document, std::string_view path, OnValue value, OnDeletion deletion, OnClear clear,
             OnSection section) {
  bool inKey = false;
  for (std::size_t i = 0; i < document.Lines.size(); ++i) {
    const RegLine& line = document.Lines[i];
    switch (line.What) {
      case RegLine::Kind::Key:
        inKey = RegPathsEqual(line.Path, path);
        if (inKey) section(i);
        break;
      case RegLine::Kind::DeleteKey:
        if (DeletionCovers(line.Path, path)) clear(i);
        inKey = false;
        break;
      case RegLine::Kind::BadKey:
        inKey = false;  // its values belong to a key that cannot be named
        break;
      case RegLine::Kind::Value:
        if (inKey && !line.IsDefault) value(i, LoweredAscii(line.Name));
        break;
      case RegLine::Kind::DeleteValue:
        if (inKey && !line.IsDefault) deletion(i, LoweredAscii(line.Name));
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool RegPathsEqual(std::string_view a, std::string_view b) {
  return RegNamesEqual(WithoutTrailingBackslashes(a), WithoutTrailingBackslashes(b));
}

RegValues ValuesOf(const RegDocument& document, std::string_view path) {
  RegValues values;
  WalkKey(
      document, path, [&](std::size_t i, std::string name) { values[std::move(name)] = &document.Lines[i]; },
      [&](std::size_t, const std::string& name) { values.erase(name); }, [&](std::size_t) { values.clear(); },
      [](std::size_t) {});
  return values;
}

const RegLine* FindRegValue(const RegDocument& document, std::string_view path, std::string_view name) {
  const RegValues values = ValuesOf(document, path);
  const auto found = values.find(LoweredAscii(name));
  return found == values.end() ? nullptr : found->second;
}

void SetRegTexts(RegDocument& document, std::string_view path,
                 const std::vector<std::pair<std::string, std::string>>& values) {
  constexpr std::size_t None = static_cast<std::size_t>(-1);
  std::unordered_map<std::string, std::size_t> live;
  // New values go after the last value of the key's last section, or into a new section.
  std::size_t insertAt = None;
  std::size_t lastSection = None;
  WalkKey(
      document, path,
      [&](std::size_t i, std::string name) {
        live[std::move(name)] = i;
        if (lastSection != None) insertAt = i + 1;
      },
      [&](std::size_t i, const std::string& name) {
        live.erase(name);
        if (lastSection != None) insertAt = i + 1;
      },
      [&](std::size_t) {
        live.clear();
        lastSection = insertAt = None;
      },
      [&](std::size_t i) { lastSection = i, insertAt = i + 1; });
  // Skipped lines of that last section stay before the new values too, except one left open:
  // a new value after it would be read as part of it.
  const std::size_t limit = document.Lines.size() - (document.EndsOpen ? 1 : 0);
  if (insertAt != None) {
    while (insertAt < limit && document.Lines[insertAt].What == RegLine::Kind::Skipped &&
           !document.Lines[insertAt].EndsInContinuation) {
      ++insertAt;
    }
    insertAt = std::min(insertAt, limit);
  }

  std::vector<RegLine> added;
  std::unordered_map<std::string, std::size_t> addedAt;
  for (const auto& [name, text] : values) {
    std::string lowered = LoweredAscii(name);
    if (const auto found = live.find(lowered); found != live.end()) {
      RegLine& line = document.Lines[found->second];
      if (line.Type == RegType::Text && line.Data == text) continue;
      line.Type = RegType::Text;
      line.Data = text;
      line.HasRaw = false;
      continue;
    }
    const auto [place, isNew] = addedAt.try_emplace(std::move(lowered), added.size());
    if (!isNew) {
      added[place->second].Data = text;
      continue;
    }
    RegLine line;
    line.What = RegLine::Kind::Value;
    line.Name = name;
    line.Data = text;
    added.push_back(std::move(line));
  }
  if (added.empty()) return;

  if (insertAt != None) {
    document.Lines.insert(document.Lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                          std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    return;
  }
  const auto plain = [](RegLine::Kind kind) {
    RegLine line;
    line.What = kind;
    return line;
  };
  std::vector<RegLine> section;
  if (document.Lines.empty()) section.push_back(plain(RegLine::Kind::Header));
  if (limit == 0 || document.Lines[limit - 1].What != RegLine::Kind::Blank) {
    section.push_back(plain(RegLine::Kind::Blank));
  }
  RegLine key = plain(RegLine::Kind::Key);
  key.Path = std::string(path);
  section.push_back(std::move(key));
  section.insert(section.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  section.push_back(plain(RegLine::Kind::Blank));
  document.Lines.insert(document.Lines.begin() + static_cast<std::ptrdiff_t>(limit),
                        std::make_move_iterator(section.begin()), std::make_move_iterator(section.end()));
}

void SetRegText(RegDocument& document, std::string_view path, const std::string& name, const std::string& text) {
  SetRegTexts(document, path, {{name, text}});
}

}  // namespace core
